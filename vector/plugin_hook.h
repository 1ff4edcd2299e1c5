#pragma once
// The "vector 1.2" plug-in hook: the plug-in record, its function lists, the
// per-vector instance and the lock protocol that keeps host memory and the
// instance in step.

#include <cstddef>
#include <cstdint>

#include "base/plugin/plugin.h"
#include "vector/vector.h"

#define AX_VECTOR_PLUGIN_TYPE "vector 1.2"
// The eight function lists live in the plug-in's host area.
#define AX_VECTOR_FUNC_LIST_TABLE_SIZE 8192
#define AX_VECTOR_FUNC_LIST_SIZE 1024
#define AX_VECTOR_FUNC_LIST_SLOTS 128
#define AX_VECTOR_FUNC_LIST_MARKER 3

// Plug-ins are built separately: the layout is binding (offsets pinned in
// plugin_hook.cpp).
struct AxVectorPluginRec {
    AxPluginRec header;
    int (*get_num_device)(void *plugin_instance, int *num_device);
    const char *(*get_device_name)(void *plugin_instance, int index);
    int (*select_device)(void *plugin_instance, int index);
    int (*query_a)(void *plugin_instance);
    int (*query_b)(void *plugin_instance);
    int (*query_c)(void *plugin_instance);
    int (*query_d)(void *plugin_instance);
    int (*set_fast_mode)(void *plugin_instance, int fast_flag);
    intptr_t (*query_e)(void *plugin_instance, intptr_t value);
    void *reserved1;
    void *reserved2;
    void *(*alloc_memory)(void *plugin_instance, int64_t size);
    void (*free_memory)(void *plugin_instance, void *buffer);
    void *(*realloc_memory)(void *plugin_instance, void *buffer, int64_t size);
    void *(*get_func)(void *plugin_instance, char type, int cplx_flag, const char *name);
    void *(*get_vinstance)(void *plugin_instance, char type);
    void (*free_vinstance)(void *plugin_instance, void *vinstance);
    void *(*ralloc)(void *vinstance, void *buffer, int32_t length);
    void (*rfree)(void *vinstance);
    void *(*ialloc)(void *vinstance, void *buffer, int32_t length);
    void (*ifree)(void *vinstance);
    void (*resize)(void *vinstance, void *data, void *imag, int32_t old_length, int32_t new_length);
    void (*itor)(void *vinstance, void *data, int32_t length);
    void (*swap)(void *vinstance, void *imag, void *data, int32_t length);
    void (*rlock)(void *vinstance, void *buffer, int32_t length, int flag);
    void (*runlock)(void *vinstance, void *buffer, int32_t length, int flag);
    void (*ilock)(void *vinstance, void *buffer, int32_t length, int flag);
    void (*iunlock)(void *vinstance, void *buffer, int32_t length, int flag);
    void *(*rptr)(void *vinstance);
    void *(*iptr)(void *vinstance);
};

// Type mask bits of a plug-in-side function table row.
#define AX_VECTOR_FUNC_SHORT 0x1
#define AX_VECTOR_FUNC_LONG 0x2
#define AX_VECTOR_FUNC_FLOAT 0x4
#define AX_VECTOR_FUNC_DOUBLE 0x8
#define AX_VECTOR_FUNC_COMPLEX 0x100

// A plug-in author's table for get_func; a row with a NULL name ends it.
struct AxVectorPluginFuncRec {
    const char *name;
    int32_t type_mask;
    void *func;
};

// One row of the slot-name table: an operation name and its byte offset in
// a function list.
struct AxVectorPluginSlotName {
    const char *name;
    int offset;
};

// One function list: 128 pointer slots; slot 0 carries the built marker.
typedef void *AxVectorPluginInternalFuncList[AX_VECTOR_FUNC_LIST_SLOTS];

// What the hook needs of the base library's plug-in core: loading and
// releasing, the type test, the plug-in-level instance, the record, the host
// area and the searches. Every use of the core goes through this table; by
// default it is the base library's core, and tests install an in-process
// stand-in (NULL restores the default).
typedef int (*AxPluginTest)(AxPlugin *plugin, void *data);
struct AxVectorPluginCore {
    AxPlugin *(*load)(const char *name);
    int (*free_plugin)(AxPlugin *plugin);
    int (*eq_type)(AxPlugin *plugin, const char *type);
    int (*init_instance)(AxPlugin *plugin);
    const AxVectorPluginRec *(*record)(AxPlugin *plugin);
    void *(*instance)(AxPlugin *plugin);
    int (*alloc_host_area)(AxPlugin *plugin, int size);
    void *(*host_area)(AxPlugin *plugin);
    int (*search)(AxPluginTest test, void *data);
    char *(*search_file)(int *index, AxPluginTest test, void *data);
};
void axSetVectorPluginCore(const AxVectorPluginCore *core);
const AxVectorPluginCore *axGetVectorPluginCore(void);

AxPlugin *axLoadVectorPlugin(const char *name);
AxPlugin *axSetDefaultVectorPlugin(const char *name);
AxPlugin *axGetDefaultVectorPlugin(void);
int axFreeDefaultVectorPlugin(void);
int axFreeVectorPlugin(AxPlugin *plugin);
int axIsVectorPlugin(AxPlugin *plugin);
int axVectorPluginSearchTest(AxPlugin *plugin, void *data);
int axGetNumVectorPlugin(void);
char *xaxSearchVectorPluginFile(int *index);

int axCreateVectorPluginInternalFuncListTable(AxPlugin *plugin);
void **axGetVectorPluginInternalFuncList(AxPlugin *plugin, int type_index, int cplx_flag);
void *axGetVectorPluginInternalFuncListTable(AxPlugin *plugin);

void *axFindVectorPluginFunc(const AxVectorPluginFuncRec *table, char type, int cplx_flag, const char *name);
const AxVectorPluginFuncRec *axFindVectorPluginFuncRec(const AxVectorPluginFuncRec *table, const char *name);
int axFindVectorPluginFuncIndex(const AxVectorPluginFuncRec *table, const char *name);

int axGetDefaultVectorPluginNumDevice(int *num_device);
int axGetVectorPluginNumDevice(AxPlugin *plugin, int *num_device);
const char *axGetDefaultVectorPluginDeviceName(int index);
const char *axGetVectorPluginDeviceName(AxPlugin *plugin, int index);
int axSelectDefaultVectorPluginDevice(int index);
int axSelectVectorPluginDevice(AxPlugin *plugin, int index);
intptr_t axDefaultVectorPluginQueryE(intptr_t value);
intptr_t axVectorPluginQueryE(AxPlugin *plugin, intptr_t value);
int axVectorPluginQueryA(AxPlugin *plugin);
int axVectorPluginQueryB(AxPlugin *plugin);
int axVectorPluginQueryC(AxPlugin *plugin);
int axVectorPluginQueryD(AxPlugin *plugin);
int axSetVectorPluginFastMode(int fast_flag);
int axSetGivenVectorPluginFastMode(AxPlugin *plugin, int fast_flag);

int axsizeof(char type);

int dvinitvinstance(DVector *x);
int fvinitvinstance(FVector *x);
int lvinitvinstance(LVector *x);
int svinitvinstance(SVector *x);
int dvusesvinstance(const DVector *x);
int fvusesvinstance(const FVector *x);
int lvusesvinstance(const LVector *x);
int svusesvinstance(const SVector *x);
int dvlock(DVector *x);
int fvlock(FVector *x);
int lvlock(LVector *x);
int svlock(SVector *x);
int dvunlock(DVector *x);
int fvunlock(FVector *x);
int lvunlock(LVector *x);
int svunlock(SVector *x);
int dvlockcore(DVector *x, int flag);
int fvlockcore(FVector *x, int flag);
int lvlockcore(LVector *x, int flag);
int svlockcore(SVector *x, int flag);
int dvunlockcore(DVector *x, int flag);
int fvunlockcore(FVector *x, int flag);
int lvunlockcore(LVector *x, int flag);
int svunlockcore(SVector *x, int flag);
int dvsync(DVector *x);
int fvsync(FVector *x);
int lvsync(LVector *x);
int svsync(SVector *x);
double *dvgetrptr(DVector *x);
float *fvgetrptr(FVector *x);
int32_t *lvgetrptr(LVector *x);
int16_t *svgetrptr(SVector *x);
double *dvgetiptr(DVector *x);
float *fvgetiptr(FVector *x);
int32_t *lvgetiptr(LVector *x);
int16_t *svgetiptr(SVector *x);
DVector *xdvallocfrominstance(AxPlugin *plugin, void *vinstance, int n, int cplx_flag);
FVector *xfvallocfrominstance(AxPlugin *plugin, void *vinstance, int n, int cplx_flag);
LVector *xlvallocfrominstance(AxPlugin *plugin, void *vinstance, int n, int cplx_flag);
SVector *xsvallocfrominstance(AxPlugin *plugin, void *vinstance, int n, int cplx_flag);
