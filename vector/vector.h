/*
 * Declares the four vector types, lists of them, and the functions that create, resize, convert
 * and free them. The vector structs have the same six fields in the same order and differ in
 * element type alone, which lets one template serve them all. Elements sit in host buffers and,
 * with a plug-in instance attached, may also sit in that instance; locked tells which side is
 * current. Direct reads of data or imag are therefore right for a vector that is locked or has no
 * instance, while any other must have its host memory brought up to date first.
 */
#pragma once
// Typed vectors (double, float, 32-bit and 16-bit integers; real, or complex
// with a parallel imaginary run), their lists, element buffers and
// constructors.

#include <cstdint>

// A forward declaration is enough, since only pointers to it are used here.
struct AxPlugin;

// A vector is complex exactly when imag is not NULL. plugin is shared, the
// buffers and the instance are owned. locked is 1 while the host buffers
// hold the valid elements, 0 while the plug-in instance holds them.
struct DVector {
    // Counts elements, not bytes, and holds for data and imag alike. Host loops are bounded by it,
    // so it must not exceed what either buffer holds.
    int32_t length;
    double *data;
    // Doubles as the complex flag: a buffer left here, even one full of zeros, keeps operations on
    // their complex path.
    double *imag;
    AxPlugin *plugin;
    // Null means the vector lives in host memory alone, and the lock and sync steps then transfer
    // nothing.
    void *instance;
    // Not enough by itself to tell whether the instance is used: usesInstance also answers yes for
    // a locked vector whose plug-in record has no rlock.
    int32_t locked;
};

// Keep the field names in step with DVector, because the templates reach them by name for each
// type.
struct FVector {
    int32_t length;
    float *data;
    float *imag;
    AxPlugin *plugin;
    void *instance;
    int32_t locked;
};

// Fill values are int for this type, but the scalar operand of operators is double, as set in
// Traits.
struct LVector {
    int32_t length;
    int32_t *data;
    int32_t *imag;
    AxPlugin *plugin;
    void *instance;
    int32_t locked;
};

// Elements hold -32768 to 32767, though fill values are passed as int.
struct SVector {
    int32_t length;
    int16_t *data;
    int16_t *imag;
    AxPlugin *plugin;
    void *instance;
    int32_t locked;
};

// A list owns its array (room for at least one pointer) and every vector in it.
struct DVectors {
    int32_t num_vector;
    DVector **vector;
};

struct FVectors {
    int32_t num_vector;
    FVector **vector;
};

struct LVectors {
    int32_t num_vector;
    LVector **vector;
};

struct SVectors {
    int32_t num_vector;
    SVector **vector;
};

AxPlugin *dvgetplugin(const DVector *x);
AxPlugin *fvgetplugin(const FVector *x);
AxPlugin *lvgetplugin(const LVector *x);
AxPlugin *svgetplugin(const SVector *x);
int dvislocked(const DVector *x);
int fvislocked(const FVector *x);
int lvislocked(const LVector *x);
int svislocked(const SVector *x);

double *dvallocbuf(DVector *x, int n);
float *fvallocbuf(FVector *x, int n);
int32_t *lvallocbuf(LVector *x, int n);
int16_t *svallocbuf(SVector *x, int n);
double *dvreallocbuf(DVector *x, double *buffer, int n);
float *fvreallocbuf(FVector *x, float *buffer, int n);
int32_t *lvreallocbuf(LVector *x, int32_t *buffer, int n);
int16_t *svreallocbuf(SVector *x, int16_t *buffer, int n);

// Whether a vector is complex depends on imag alone, so code that holds a vector across these
// calls or the toreal ones should test imag again.
double *dvialloc(DVector *x);
float *fvialloc(FVector *x);
int32_t *lvialloc(LVector *x);
int16_t *svialloc(SVector *x);
void dvifree(DVector *x);
void fvifree(FVector *x);
void lvifree(LVector *x);
void svifree(SVector *x);
void dvtoreal(DVector *x);
void fvtoreal(FVector *x);
void lvtoreal(LVector *x);
void svtoreal(SVector *x);

DVector *xdvalloc(int n);
FVector *xfvalloc(int n);
LVector *xlvalloc(int n);
SVector *xsvalloc(int n);
DVector *xdvallocplugin(AxPlugin *plugin, int n);
FVector *xfvallocplugin(AxPlugin *plugin, int n);
LVector *xlvallocplugin(AxPlugin *plugin, int n);
SVector *xsvallocplugin(AxPlugin *plugin, int n);
DVector *xdvallocul(AxPlugin *plugin, int n, int unlock_flag);
FVector *xfvallocul(AxPlugin *plugin, int n, int unlock_flag);
LVector *xlvallocul(AxPlugin *plugin, int n, int unlock_flag);
SVector *xsvallocul(AxPlugin *plugin, int n, int unlock_flag);
DVector *xdvalloclike(const DVector *x, int n);
FVector *xfvalloclike(const FVector *x, int n);
LVector *xlvalloclike(const LVector *x, int n);
SVector *xsvalloclike(const SVector *x, int n);
DVector *xdvrialloc(int n);
FVector *xfvrialloc(int n);
LVector *xlvrialloc(int n);
SVector *xsvrialloc(int n);
DVector *xdvriallocul(AxPlugin *plugin, int n, int unlock_flag);
FVector *xfvriallocul(AxPlugin *plugin, int n, int unlock_flag);
LVector *xlvriallocul(AxPlugin *plugin, int n, int unlock_flag);
SVector *xsvriallocul(AxPlugin *plugin, int n, int unlock_flag);

// Ranges start, start + increment, ... up to end; increment 0 reads end as
// a count. A bad range gives an empty vector, never NULL.
DVector *xdvinit(double start, double increment, double end);
// Start 5, increment 0 and end 3 asks for three elements, because end is then a count. Callers
// should test length, not the pointer, to detect a bad range.
FVector *xfvinit(float start, float increment, float end);
LVector *xlvinit(int start, int increment, int end);
SVector *xsvinit(int start, int increment, int end);
DVector *xdvinitul(AxPlugin *plugin, double start, double increment, double end, int unlock_flag);
FVector *xfvinitul(AxPlugin *plugin, float start, float increment, float end, int unlock_flag);
LVector *xlvinitul(AxPlugin *plugin, int start, int increment, int end, int unlock_flag);
SVector *xsvinitul(AxPlugin *plugin, int start, int increment, int end, int unlock_flag);

// The wrapped buffer must come from xaxMalloc (or the plug-in's memory slot).
DVector *xdvwrap(double *buffer, int n);
// The vector owns its buffers, so the caller must not free the buffer once it is wrapped, nor wrap
// it in a second vector.
FVector *xfvwrap(float *buffer, int n);
LVector *xlvwrap(int32_t *buffer, int n);
SVector *xsvwrap(int16_t *buffer, int n);
DVector *xdvwrapplugin(AxPlugin *plugin, double *buffer, int n);
FVector *xfvwrapplugin(AxPlugin *plugin, float *buffer, int n);
LVector *xlvwrapplugin(AxPlugin *plugin, int32_t *buffer, int n);
SVector *xsvwrapplugin(AxPlugin *plugin, int16_t *buffer, int n);
DVector *xdvfromarray(const double *array, int n);
FVector *xfvfromarray(const float *array, int n);
LVector *xlvfromarray(const int32_t *array, int n);
SVector *xsvfromarray(const int16_t *array, int n);
DVector *xdvfromarrayplugin(AxPlugin *plugin, const double *array, int n);
FVector *xfvfromarrayplugin(AxPlugin *plugin, const float *array, int n);
LVector *xlvfromarrayplugin(AxPlugin *plugin, const int32_t *array, int n);
SVector *xsvfromarrayplugin(AxPlugin *plugin, const int16_t *array, int n);

// Sources are not const here: bringUpToDate, which refreshes the host memory of an unlocked
// vector, needs a vector it may modify.
DVector *xdvcut(DVector *x, int offset, int length);
FVector *xfvcut(FVector *x, int offset, int length);
LVector *xlvcut(LVector *x, int offset, int length);
SVector *xsvcut(SVector *x, int offset, int length);
DVector *xdvcat(DVector *x, DVector *y);
FVector *xfvcat(FVector *x, FVector *y);
LVector *xlvcat(LVector *x, LVector *y);
SVector *xsvcat(SVector *x, SVector *y);
DVector *xdvcplx(DVector *re, DVector *im);
FVector *xfvcplx(FVector *re, FVector *im);
LVector *xlvcplx(LVector *re, LVector *im);
SVector *xsvcplx(SVector *re, SVector *im);
DVector *xdvrealloc(DVector *x, int n);
FVector *xfvrealloc(FVector *x, int n);
LVector *xlvrealloc(LVector *x, int n);
SVector *xsvrealloc(SVector *x, int n);
// Buffers and instance belong to the vector, but the plug-in is shared and must outlive the
// vectors that still point to it.
void xdvfree(DVector *x);
void xfvfree(FVector *x);
void xlvfree(LVector *x);
void xsvfree(SVector *x);

// Conversions start from double or 16-bit vectors only. The integer targets cannot hold fractions,
// and the 16-bit one has the narrow range given by int16_t.
FVector *xdvtofv(DVector *x);
LVector *xdvtolv(DVector *x);
SVector *xdvtosv(DVector *x);
DVector *xsvtodv(SVector *x);
FVector *xsvtofv(SVector *x);
LVector *xsvtolv(SVector *x);

DVectors *xdvsalloc(int n);
FVectors *xfvsalloc(int n);
LVectors *xlvsalloc(int n);
SVectors *xsvsalloc(int n);
DVectors *xdvsrealloc(DVectors *list, int n);
FVectors *xfvsrealloc(FVectors *list, int n);
LVectors *xlvsrealloc(LVectors *list, int n);
SVectors *xsvsrealloc(SVectors *list, int n);
// The list owns its vectors, so one that is still in the list must not be freed separately.
void xdvsfree(DVectors *list);
void xfvsfree(FVectors *list);
void xlvsfree(LVectors *list);
void xsvsfree(SVectors *list);
