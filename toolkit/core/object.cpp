// Objects of the toolkit: allocation with defaults, creation and changes
// through keyword arguments, reading resources, destruction and release.
#include "toolkit/core/object.h"

#include <cstdlib>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"

namespace {

// The chain from the leaf class to the root.
std::vector<AxClassRec *> classChain(AxClassRec *klass)
{
    std::vector<AxClassRec *> chain;
    for (; klass; klass = klass->superclass) chain.push_back(klass);
    return chain;
}

char *fieldAt(AxObject *object, uint32_t offset) { return reinterpret_cast<char *>(object) + offset; }

template <typename T> void store(AxObject *object, uint32_t offset, T value)
{
    // The copy goes through memcpy because the field is known only by its byte offset, so neither
    // its alignment nor its type can be relied on. The size of T decides how many bytes are
    // written and must match the field.
    memcpy(fieldAt(object, offset), &value, sizeof(value));
}

template <typename T> T load(AxObject *object, uint32_t offset)
{
    T value;
    memcpy(&value, fieldAt(object, offset), sizeof(value));
    return value;
}

// The test is case-sensitive: a text starting with a capital T, "1", "ON" and "On" give 1, while
// "true", "on" and a null text give 0.
int booleanDefault(const char *text)
{
    if (!text) return 0;
    return text[0] == 'T' || strcmp(text, "1") == 0 || strcmp(text, "ON") == 0 || strcmp(text, "On") == 0 ? 1
                                                                                                          : 0;
}

void copyInline(AxObject *object, uint32_t offset, const char *text)
{
    axStrCopy(fieldAt(object, offset), AX_INLINE_TEXT_SIZE, text ? text : "");
}

// Overwrites the field without releasing what was there, so it belongs on freshly cleared memory.
// Texts are cloned because axFreeObjectParams() later frees them as the object's own. Pointer
// kinds start at null whatever the default text says.
void setDefault(AxObject *object, const AxParamRec &param)
{
    const char *text = param.default_text;
    switch (axGetParamType(param.key)) {
    case AX_TYPE_BOOLEAN: store<int32_t>(object, param.field, booleanDefault(text)); break;
    case AX_TYPE_STRING: store<char *>(object, param.field, text ? xaxStrClone(text) : nullptr); break;
    case AX_TYPE_INT:
    case AX_TYPE_LONG: store<int32_t>(object, param.field, text ? int32_t(atol(text)) : 0); break;
    case AX_TYPE_SHORT: store<int16_t>(object, param.field, text ? int16_t(atoi(text)) : 0); break;
    case AX_TYPE_FLOAT: store<float>(object, param.field, text ? float(atof(text)) : 0.0f); break;
    case AX_TYPE_DOUBLE: store<double>(object, param.field, text ? atof(text) : 0.0); break;
    case AX_TYPE_CHAR: store<char>(object, param.field, text ? text[0] : '\0'); break;
    case AX_TYPE_STRING_A: copyInline(object, param.field, text); break;
    case AX_TYPE_PARAM_LIST:
    case AX_TYPE_POINTER:
    case AX_TYPE_FUNCTION: store<void *>(object, param.field, nullptr); break;
    default: store<int32_t>(object, param.field, 0); break;
    }
}

// Stores one argument into the field; a replaced text goes on the release list.
void storeArg(AxObject *object, const AxParamRec &param, int64_t value, std::vector<char *> *release)
{
    switch (axGetParamType(param.key)) {
    case AX_TYPE_BOOLEAN:
    case AX_TYPE_INT:
    case AX_TYPE_LONG: store<int32_t>(object, param.field, int32_t(value)); break;
    case AX_TYPE_SHORT: store<int16_t>(object, param.field, int16_t(value)); break;
    case AX_TYPE_CHAR: store<char>(object, param.field, char(value)); break;
    case AX_TYPE_FLOAT: store<float>(object, param.field, float(value)); break;
    // Arguments travel as 64-bit integers, so a double arrives multiplied by AX_DOUBLE_ARG_SCALE
    // and is divided back here. axGatherSetArgs() does the matching multiplication.
    case AX_TYPE_DOUBLE: store<double>(object, param.field, double(value) / AX_DOUBLE_ARG_SCALE); break;
    case AX_TYPE_STRING: {
        const char *text = reinterpret_cast<const char *>(value);
        if (!text) break; // NULL leaves the resource as it is
        // The old text is not freed at once, because the saved copy of the object still points to
        // it and the class's set_params may compare old with new.
        if (char *old = load<char *>(object, param.field)) release->push_back(old);
        store<char *>(object, param.field, xaxStrClone(text));
        break;
    }
    case AX_TYPE_STRING_A: copyInline(object, param.field, reinterpret_cast<const char *>(value)); break;
    case AX_TYPE_PARAM_LIST:
    case AX_TYPE_POINTER:
    case AX_TYPE_FUNCTION: store<void *>(object, param.field, reinterpret_cast<void *>(value)); break;
    default: break;
    }
}

void storeArgs(AxObject *object, const AxArg *args, int count, std::vector<char *> *release)
{
    // Before creation the create bit is enough. Afterwards a resource needs both bits, so one
    // marked for creation alone is silently ignored by later changes.
    uint32_t needed = object->created ? (AX_PARAM_CREATE | AX_PARAM_SET) : AX_PARAM_CREATE;
    for (AxClassRec *klass : classChain(object->klass))
        for (int a = 0; a < count; a++) {
            if (!args[a].key) continue;
            for (int p = 0; p < klass->param_count; p++) {
                const AxParamRec &param = klass->params[p];
                if ((param.access & needed) != needed || !param.key) continue;
                // The search goes on after a match, so classes in the chain that declare the same
                // key each receive the value. If a key is given twice, the later argument wins,
                // and the text stored for the earlier one joins the release list.
                if (strcmp(param.key, args[a].key) == 0) storeArg(object, param, args[a].value, release);
            }
        }
}

// Copies the raw field, so the caller's variable must have exactly the field's width: 4 bytes for
// a boolean, int, long or float, 8 for a double. For a string the caller receives the object's own
// pointer, not a copy. It must not free it, and a later change of the resource makes it stale.
void writeOut(AxObject *object, const AxParamRec &param, void *out)
{
    switch (axGetParamType(param.key)) {
    case AX_TYPE_BOOLEAN:
    case AX_TYPE_INT:
    case AX_TYPE_LONG:
    case AX_TYPE_FLOAT: memcpy(out, fieldAt(object, param.field), 4); break;
    case AX_TYPE_SHORT: memcpy(out, fieldAt(object, param.field), 2); break;
    case AX_TYPE_DOUBLE: memcpy(out, fieldAt(object, param.field), 8); break;
    case AX_TYPE_CHAR: memcpy(out, fieldAt(object, param.field), 1); break;
    case AX_TYPE_STRING_A: {
        char *inside = fieldAt(object, param.field);
        memcpy(out, &inside, sizeof(inside));
        break;
    }
    case AX_TYPE_STRING:
    case AX_TYPE_PARAM_LIST:
    case AX_TYPE_POINTER:
    case AX_TYPE_FUNCTION: memcpy(out, fieldAt(object, param.field), sizeof(void *)); break;
    default: break;
    }
}

void releaseSaved(AxObject *object)
{
    if (object->saved) {
        axFree(object->saved);
        object->saved = nullptr;
    }
}

// The class nearest the leaf wins and hides those above it. This differs from part_init and
// part_free, which run for each class in the chain that has one.
template <typename Slot> AxObjectFunc firstOf(AxClassRec *klass, Slot slot)
{
    for (; klass; klass = klass->superclass)
        if (klass->*slot) return klass->*slot;
    return nullptr;
}

} // namespace

AxObjectFunc axFindCreateProc(AxClassRec *klass) { return firstOf(klass, &AxClassRec::create); }

AxObjectFunc axFindDestroyProc(AxClassRec *klass) { return firstOf(klass, &AxClassRec::destroy); }

AxObjectFunc axFindSetParamsProc(AxClassRec *klass) { return firstOf(klass, &AxClassRec::set_params); }

// The first letter of a key alone fixes its type, and so how wide the field is and how a variadic
// argument is read. "bBorderOn" is a boolean. Case matters: 'S' is an owned text and 's' a short.
int axGetParamType(const char *key)
{
    if (!key) return AX_TYPE_NONE;
    switch (key[0]) {
    case 'b': return AX_TYPE_BOOLEAN;
    case 'S': return AX_TYPE_STRING;
    case 'i': return AX_TYPE_INT;
    case 's': return AX_TYPE_SHORT;
    case 'l':
    case 'e': return AX_TYPE_LONG;
    case 'f': return AX_TYPE_FLOAT;
    case 'd': return AX_TYPE_DOUBLE;
    case 'c': return AX_TYPE_CHAR;
    case 'L': return AX_TYPE_PARAM_LIST;
    case 'P': return AX_TYPE_POINTER;
    case 'F': return AX_TYPE_FUNCTION;
    default: return AX_TYPE_NONE;
    }
}

// Both a null key and an empty one end an argument list.
int axIsParamKeyEnd(const char *key) { return !key || key[0] == '\0' ? 1 : 0; }

int axEqString(const char *a, const char *b)
{
    // Two nulls are equal, but null and an empty text are not.
    if (!a || !b) return a == b ? 1 : 0;
    return strcmp(a, b) == 0 ? 1 : 0;
}

int axInitObjectParams(AxObject *object)
{
    if (!object) return 0;
    // The class must already be set on the object, since its chain supplies the resource tables.
    for (AxClassRec *klass : classChain(object->klass))
        for (int p = 0; p < klass->param_count; p++) setDefault(object, klass->params[p]);
    return 1;
}

AxObject *axAllocObject(AxClassRec *klass, const char *kind, const char *name)
{
    // A class smaller than the base object could not hold the fields written below.
    if (!klass || klass->object_size < int32_t(sizeof(AxObject))) return nullptr;
    // Cleared, so that fields no initialiser names start at zero.
    AxObject *object = static_cast<AxObject *>(calloc(1, size_t(klass->object_size)));
    if (!object) return nullptr;
    object->klass = klass;
    object->kind = kind && kind[0] ? xaxStrClone(kind) : nullptr;
    object->name = name && name[0] ? xaxStrClone(name) : nullptr;
    // Defaults come before the part_init calls, so those can read and replace them.
    axInitObjectParams(object);
    std::vector<AxClassRec *> chain = classChain(klass);
    // Superclasses come first, so a class can build on what its parents have set up. Each class is
    // initialised once for the whole program run, and the entire chain is ready before the first
    // part_init.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!(*it)->initialized) {
            if ((*it)->class_initialize) (*it)->class_initialize(*it);
            (*it)->initialized = 1;
        }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->part_init) (*it)->part_init(object);
    return object;
}

int axSetObjectParamsArg(AxObject *object, const AxArg *args, int count)
{
    if (!object) return 0;
    releaseSaved(object);
    if (object->created) {
        object->saved = xaxMalloc(object->klass->object_size);
        // A byte-for-byte copy, so its text pointers are shared with the object and not cloned. It
        // lets set_params compare the state before and after the change.
        memcpy(object->saved, object, size_t(object->klass->object_size));
    }
    std::vector<char *> release;
    // A null argument array counts as empty, so an object can be created from defaults alone.
    storeArgs(object, args, args ? count : 0, &release);
    int result = 0;
    if (!object->created) {
        // The first call on an object creates it, and later ones change it. The created flag is
        // set after create returns, so during create the object still counts as not created.
        // Without a create procedure in the chain the result stays 0.
        if (AxObjectFunc create = axFindCreateProc(object->klass)) {
            result = create(object);
            object->created = 1;
        }
    } else if (AxObjectFunc set = axFindSetParamsProc(object->klass)) {
        result = set(object);
    }
    // Replaced texts are freed only now, after the class procedure has run, because the saved copy
    // pointed to them until this moment.
    for (char *text : release) axFree(text);
    releaseSaved(object);
    axDebug(60, "axSetObjectParamsArg", "done: state = %d\n", result);
    return result;
}

// Useful only from within set_params: the copy is made just before that call and released right
// after it, so at other times this gives null.
const void *axGetSavedObject(AxObject *object) { return object ? object->saved : nullptr; }

AxObject *axCreateObjectArg(AxClassRec *klass, const char *kind, const char *name, const AxArg *args,
                            int count)
{
    AxObject *object = axAllocObject(klass, kind, name);
    if (!object) return nullptr;
    if (axSetObjectParamsArg(object, args, count) == 0) {
        axDebug(80, "axCreateObjectArg", "axSetObjectParamsArg error\n");
        // A result of 0 from the create step counts as failure. The object is freed directly,
        // without running the class's destroy procedure.
        axFreeObject(object);
        return nullptr;
    }
    return object;
}

int axGetObjectParamsArg(AxObject *object, const AxArg *args, int count)
{
    if (!object || !args) return 0;
    int found = 0;
    for (AxClassRec *klass : classChain(object->klass))
        for (int a = 0; a < count; a++) {
            // Here the value of an argument is the address to write to, so a null one is skipped.
            if (!args[a].key || !args[a].value) continue;
            for (int p = 0; p < klass->param_count; p++) {
                const AxParamRec &param = klass->params[p];
                if (!param.key) break;
                if ((param.access & AX_PARAM_GET) && strcmp(param.key, args[a].key) == 0) {
                    writeOut(object, param, reinterpret_cast<void *>(args[a].value));
                    // One match is enough for a result of 1, so it does not prove that all the
                    // requested keys were found.
                    found = 1;
                }
            }
        }
    return found;
}

// The list is passed by pointer, so the reading position moves on in the caller's own list, which
// the caller must still close with va_end.
void axGatherSetArgs(va_list *list, std::vector<AxArg> *args)
{
    for (;;) {
        const char *key = va_arg(*list, const char *);
        if (axIsParamKeyEnd(key)) return;
        int64_t value;
        switch (axGetParamType(key)) {
        case AX_TYPE_BOOLEAN:
        case AX_TYPE_INT:
        // Booleans are read as int because C++ promotes smaller integer arguments in a variadic
        // call.
        case AX_TYPE_LONG: value = va_arg(*list, int); break;
        case AX_TYPE_DOUBLE: {
            double d = va_arg(*list, double) * AX_DOUBLE_ARG_SCALE;
            // Out-of-range values saturate instead of overflowing the conversion.
            value = d >= 9.2e18 ? INT64_MAX : d <= -9.2e18 ? INT64_MIN : int64_t(d);
            break;
        }
        case AX_TYPE_STRING:
        case AX_TYPE_PARAM_LIST:
        case AX_TYPE_POINTER:
        case AX_TYPE_FUNCTION: value = int64_t(reinterpret_cast<intptr_t>(va_arg(*list, void *))); break;
        // Without a known type the size of the argument is unknown, and so is where the next key
        // starts. The pairs gathered before it are kept and still applied.
        default: return; // "s", "f", "c" and unknown letters end the list
        }
        args->push_back(AxArg{key, value});
    }
}

void axGatherGetArgs(va_list *list, std::vector<AxArg> *args)
{
    for (;;) {
        const char *key = va_arg(*list, const char *);
        if (axIsParamKeyEnd(key)) return;
        // The value is a pointer for each type, so the type serves only to check the key. The
        // accepted letters match those of axGatherSetArgs(), so both kinds of list end at the same
        // keys.
        switch (axGetParamType(key)) {
        case AX_TYPE_BOOLEAN:
        case AX_TYPE_STRING:
        case AX_TYPE_INT:
        case AX_TYPE_LONG:
        case AX_TYPE_DOUBLE:
        case AX_TYPE_PARAM_LIST:
        case AX_TYPE_POINTER:
        case AX_TYPE_FUNCTION: break;
        default: return;
        }
        args->push_back(AxArg{key, int64_t(reinterpret_cast<intptr_t>(va_arg(*list, void *)))});
    }
}

// The pairs must end with a null or empty key, since nothing else tells the reader where the list
// stops.
int axSetObjectParams(AxObject *object, ...)
{
    std::vector<AxArg> args;
    va_list list;
    va_start(list, object);
    axGatherSetArgs(&list, &args);
    va_end(list);
    return axSetObjectParamsArg(object, args.data(), int(args.size()));
}

int axGetObjectParams(AxObject *object, ...)
{
    std::vector<AxArg> args;
    va_list list;
    va_start(list, object);
    axGatherGetArgs(&list, &args);
    va_end(list);
    return axGetObjectParamsArg(object, args.data(), int(args.size()));
}

void axFreeObjectParams(AxObject *object)
{
    if (!object) return;
    for (AxClassRec *klass : classChain(object->klass))
        for (int p = 0; p < klass->param_count; p++)
            if (axGetParamType(klass->params[p].key) == AX_TYPE_STRING) {
                axFree(load<char *>(object, klass->params[p].field));
                // The pointer is cleared because axFreeObject() runs the part_free procedures
                // next, and they must not find a freed text.
                store<char *>(object, klass->params[p].field, nullptr);
            }
    releaseSaved(object);
}

void axFreeObject(AxObject *object)
{
    if (!object) return;
    // Text resources go first, then the class parts from leaf to root, the reverse of part_init. A
    // part_free must therefore not expect its text resources. The object's memory goes last,
    // through free() because it came from calloc().
    object->created = 0;
    axFreeObjectParams(object);
    for (AxClassRec *klass : classChain(object->klass))
        if (klass->part_free) klass->part_free(object);
    axFree(object->kind);
    axFree(object->name);
    free(object);
}

int axDestroyObject(AxObject *object)
{
    if (!object || !object->created) return 0;
    // Cleared before the destroy procedure runs, so a nested call for the same object returns 0 at
    // the check above instead of freeing it twice. An object that was not created is left
    // untouched and has to go through axFreeObject().
    object->created = 0;
    int result = 0;
    if (AxObjectFunc destroy = axFindDestroyProc(object->klass)) result = destroy(object);
    // The pointer is invalid after this, so the result was taken from the destroy procedure
    // beforehand. It is 0 when no class in the chain has one.
    axFreeObject(object);
    return result;
}

int axIsObjectCreated(AxObject *object) { return object ? object->created : 0; }
