#pragma once
// The object system: static class records with typed keyword resources,
// single inheritance, and objects made and changed through key/value lists
// whose key's first letter gives the value's type.

#include <cstdarg>
#include <cstdint>
#include <vector>

#define AX_PARAM_CREATE 1u // may be set before the object is created
#define AX_PARAM_SET 2u    // may also be set afterwards
#define AX_PARAM_GET 4u    // may be read

// Value types by the key's first letter.
#define AX_TYPE_NONE 0
#define AX_TYPE_BOOLEAN 1
#define AX_TYPE_STRING 2
#define AX_TYPE_INT 3
#define AX_TYPE_SHORT 4
#define AX_TYPE_LONG 5
#define AX_TYPE_FLOAT 6
#define AX_TYPE_DOUBLE 7
#define AX_TYPE_CHAR 8
#define AX_TYPE_STRING_A 9
#define AX_TYPE_PARAM_LIST 17
#define AX_TYPE_POINTER 18
#define AX_TYPE_FUNCTION 19

// "d" values travel as the value times this, truncated.
#define AX_DOUBLE_ARG_SCALE 10000.0
// Texts held inside an object (type code 9) have this room.
#define AX_INLINE_TEXT_SIZE 192

struct AxObject;
struct AxComponent;
struct AxClassRec;

typedef void (*AxObjectProc)(AxObject *object);
typedef int (*AxObjectFunc)(AxObject *object);
typedef void (*AxClassProc)(AxClassRec *klass);
typedef void (*AxCallbackFunc)(AxComponent *component, void *data);

struct AxParamRec {
    const char *key;
    uint32_t access;
    uint32_t field; // byte offset inside the object
    const char *default_text;
};

struct AxArg {
    const char *key;
    int64_t value;
};

// Component methods, in slot order (NULL: inherited).
struct AxComponentMethods {
    int (*map)(AxComponent *);
    int (*unmap)(AxComponent *);
    int (*set_size)(AxComponent *, int width, int height);
    int (*get_size)(AxComponent *, int *width, int *height);
    int (*get_client_size)(AxComponent *, int *width, int *height);
    int (*set_sensitive)(AxComponent *, int flag);
    void *reserved;
    int (*add_callback)(AxComponent *, int propagate, int call_type, AxCallbackFunc, void *data);
    int (*remove_callback)(AxComponent *, int call_type, AxCallbackFunc, void *data);
    int (*call_reason)(AxComponent *);
    int (*mouse_position)(AxComponent *, int *x, int *y);
    int (*key_sym)(AxComponent *, unsigned long *keysym);
    int (*typed_char)(AxComponent *, char *buffer, int size, int *cut);
};

struct AxClassRec {
    const char *name;
    AxClassRec *superclass;
    int32_t object_size;
    int32_t param_count;
    const AxParamRec *params;
    AxObjectProc part_init;
    AxObjectProc part_free;
    int32_t initialized;
    AxClassProc class_initialize;
    void *reserved;
    AxObjectFunc create;
    AxObjectFunc destroy;
    AxObjectFunc set_params;
    AxObjectFunc get_params;
    int32_t layout_flag;
    int32_t window_flag;
    // Component classes only.
    int32_t container_flag;
    AxComponentMethods methods;
};

struct AxObject {
    AxClassRec *klass;
    char *kind;
    char *name;
    int32_t created;
    void *saved; // copy of the whole object during a set-params call
};

AxObject *axAllocObject(AxClassRec *klass, const char *kind, const char *name);
AxObject *axCreateObjectArg(AxClassRec *klass, const char *kind, const char *name, const AxArg *args,
                            int count);
int axSetObjectParamsArg(AxObject *object, const AxArg *args, int count);
int axSetObjectParams(AxObject *object, ...);
int axGetObjectParamsArg(AxObject *object, const AxArg *args, int count);
int axGetObjectParams(AxObject *object, ...);
int axDestroyObject(AxObject *object);
void axFreeObject(AxObject *object);
void axFreeObjectParams(AxObject *object);
int axInitObjectParams(AxObject *object);
int axIsObjectCreated(AxObject *object);
int axGetParamType(const char *key);
int axIsParamKeyEnd(const char *key);
int axEqString(const char *a, const char *b);

// The saved copy taken for the running set-params call (NULL outside one),
// for a class's set_params that compares old and new values.
const void *axGetSavedObject(AxObject *object);

// Gathers a variadic key/value list into args: set form (values by type)
// or get form (every value a pointer). The list ends at a NULL or empty key
// or at a key of a letter the form does not carry; it may be of any length.
void axGatherSetArgs(va_list *list, std::vector<AxArg> *args);
void axGatherGetArgs(va_list *list, std::vector<AxArg> *args);

// Walks the class chain from the leaf: the first non-NULL slot.
AxObjectFunc axFindCreateProc(AxClassRec *klass);
AxObjectFunc axFindDestroyProc(AxClassRec *klass);
AxObjectFunc axFindSetParamsProc(AxClassRec *klass);
