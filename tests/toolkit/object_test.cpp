// The object system: class chains, defaults by type letter, keyword
// arguments, access rules and the release of owned texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "toolkit/core/object.h"

namespace {

// object must stay first: the code goes from AxObject * to Base * and back by a plain cast.
struct Base {
    AxObject object;
    int32_t b;
    char *s;
    int32_t i;
    int16_t sh;
    int32_t l;
    int32_t e;
    float f;
    double d;
    char c;
    const char **list;
    void *p;
    void (*fn)(void);
    int32_t unknown;
    int32_t creation_only;
    int32_t read_only;
};

// A Leaf begins with its Base, so the offsets in kBaseParams hold for a Leaf too.
struct Leaf {
    Base base;
    int32_t leaf_value;
    int32_t shared; // set together with the base's "i" by the same key
    int32_t init_order;
};

int g_creates, g_sets, g_destroys, g_part_inits, g_part_frees, g_class_inits;
std::string g_old_text_seen;

#define BF(field) uint32_t(offsetof(Base, field))
// Key, access, offset and default text. The key's first letter picks the type written, so it has
// to match the field: "s" for the int16_t, "c" for the char. Access 7 can be set at any time, 5
// only at creation and 4 not by keyword at all.
const AxParamRec kBaseParams[] = {
    {"bFlag", 7, BF(b), nullptr},         {"SText", 7, BF(s), "start"},
    {"iCount", 7, BF(i), "12"},           {"sSmall", 7, BF(sh), "-3"},
    {"lLong", 7, BF(l), "123456"},        {"eChoice", 7, BF(e), "2"},
    {"fRatio", 7, BF(f), "0.5"},          {"dValue", 7, BF(d), "2.25"},
    {"cLetter", 7, BF(c), "xyz"},         {"LNames", 7, BF(list), nullptr},
    {"PData", 7, BF(p), nullptr},         {"FFunc", 7, BF(fn), nullptr},
    {"?odd", 7, BF(unknown), "99"},       {"iCreateOnly", 5, BF(creation_only), "0"},
    {"iReadOnly", 4, BF(read_only), "4"},
};
#undef BF

// iCount is also a key of Base, but each entry has its own field and default: a new Leaf has
// shared 0 and i 12.
const AxParamRec kLeafParams[] = {
    {"iLeaf", 7, uint32_t(offsetof(Leaf, leaf_value)), "7"},
    {"iCount", 7, uint32_t(offsetof(Leaf, shared)), "0"},
};

// Runs on changes after creation. During the call the saved copy still holds the old values; the
// old text is copied into a string here because it is released afterwards.
int baseSet(AxObject *object)
{
    g_sets++;
    auto *old = static_cast<const Base *>(axGetSavedObject(object));
    g_old_text_seen = old && old->s ? old->s : "";
    return 1;
}

// The root class counts its calls for the tests. destroy returns 5 and not a plain 1, so that a
// test can see axDestroyObject hand the value on.
AxClassRec g_base = {
    .name = "Base",
    .superclass = nullptr,
    .object_size = int32_t(sizeof(Base)),
    .param_count = int32_t(sizeof(kBaseParams) / sizeof(kBaseParams[0])),
    .params = kBaseParams,
    .part_init =
        [](AxObject *o) {
            g_part_inits++;
            reinterpret_cast<Base *>(o)->p = nullptr;
        },
    .part_free = [](AxObject *) { g_part_frees++; },
    .initialized = 0,
    .class_initialize = [](AxClassRec *) { g_class_inits++; },
    .reserved = nullptr,
    .create =
        [](AxObject *) {
            g_creates++;
            return 1;
        },
    .destroy =
        [](AxObject *) {
            g_destroys++;
            return 5;
        },
    .set_params = baseSet,
    .get_params = nullptr,
    .layout_flag = 0,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};

// create, destroy and set_params are null, so Base's run for a Leaf. part_init notes how many
// counted initialisers came before it: after Base it stores 1 * 10 + 1 = 11, ahead of Base it
// would store 1.
AxClassRec g_leaf = {
    .name = "Leaf",
    .superclass = &g_base,
    .object_size = int32_t(sizeof(Leaf)),
    .param_count = 2,
    .params = kLeafParams,
    .part_init = [](AxObject *o) { reinterpret_cast<Leaf *>(o)->init_order = g_part_inits * 10 + 1; },
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = nullptr,
    .destroy = nullptr,
    .set_params = nullptr,
    .get_params = nullptr,
    .layout_flag = 0,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};

class ObjectTest : public ::testing::Test {
protected:
    // g_class_inits is not reset: a class record is initialised once and stays so, hence its count
    // runs on across tests.
    void SetUp() override { g_creates = g_sets = g_destroys = g_part_inits = g_part_frees = 0; }
};

TEST_F(ObjectTest, DefaultsAreConvertedByTheKeyLetter)
{
    // Allocation applies the defaults but does not create: the create hook waits for the first
    // set. Until then axFreeObject, not axDestroyObject, releases the object.
    Leaf *leaf = reinterpret_cast<Leaf *>(axAllocObject(&g_leaf, "LeafKind", "name"));
    ASSERT_TRUE(leaf);
    Base &b = leaf->base;
    EXPECT_EQ(b.b, 0);
    EXPECT_STREQ(b.s, "start");
    EXPECT_EQ(b.i, 12);
    EXPECT_EQ(b.sh, -3);
    EXPECT_EQ(b.l, 123456);
    EXPECT_EQ(b.e, 2);
    EXPECT_FLOAT_EQ(b.f, 0.5f);
    EXPECT_DOUBLE_EQ(b.d, 2.25);
    EXPECT_EQ(b.c, 'x');
    EXPECT_EQ(b.unknown, 0); // an unknown letter starts at zero
    EXPECT_EQ(leaf->leaf_value, 7);
    // Class initialisation once, part initialisers root first.
    EXPECT_EQ(g_class_inits, 1);
    EXPECT_EQ(leaf->init_order, 11);
    EXPECT_STREQ(b.object.kind, "LeafKind");
    EXPECT_FALSE(axIsObjectCreated(&b.object));
    EXPECT_EQ(axDestroyObject(&b.object), 0); // not created: nothing happens
    axFreeObject(&b.object);
    EXPECT_EQ(g_part_frees, 1);
    axFreeObject(axAllocObject(&g_leaf, nullptr, nullptr));
    EXPECT_EQ(g_class_inits, 1);
}

TEST_F(ObjectTest, BooleanDefaultTexts)
{
    struct Case {
        const char *text;
        int value;
    } cases[] = {{"True", 1}, {"TRUE", 1}, {"T", 1}, {"1", 1},     {"ON", 1},   {"On", 1},
                 {"on", 0},   {"yes", 0},  {"0", 0}, {"false", 0}, {nullptr, 0}};
    // Each case gets a class record of its own with a single parameter, and frees its object
    // before that record goes out of scope. The exact spelling counts: "On" is true, "on" is not.
    for (const Case &c : cases) {
        AxParamRec param = {"bX", 7, uint32_t(offsetof(Base, b)), c.text};
        AxClassRec k = g_base;
        k.params = &param;
        k.param_count = 1;
        k.part_init = nullptr;
        AxObject *o = axAllocObject(&k, nullptr, nullptr);
        EXPECT_EQ(reinterpret_cast<Base *>(o)->b, c.value) << (c.text ? c.text : "NULL");
        axFreeObject(o);
    }
}

TEST_F(ObjectTest, ParamTypesByLetter)
{
    struct Case {
        const char *key;
        int type;
    } cases[] = {{"bX", 1}, {"SX", 2}, {"iX", 3},  {"sX", 4},  {"lX", 5},  {"eX", 5}, {"fX", 6},
                 {"dX", 7}, {"cX", 8}, {"LX", 17}, {"PX", 18}, {"FX", 19}, {"xX", 0}, {nullptr, 0}};
    // Capitals matter: "S" is a text, 2, and "s" a short, 4, while "l" and "e" share 5. An unknown
    // letter or a null key gives 0.
    for (const Case &c : cases) EXPECT_EQ(axGetParamType(c.key), c.type) << (c.key ? c.key : "NULL");
    EXPECT_EQ(axIsParamKeyEnd(nullptr), 1);
    EXPECT_EQ(axIsParamKeyEnd(""), 1);
    EXPECT_EQ(axIsParamKeyEnd("iX"), 0);
    EXPECT_EQ(axEqString(nullptr, nullptr), 1);
    EXPECT_EQ(axEqString("a", nullptr), 0);
    EXPECT_EQ(axEqString("a", "a"), 1);
}

TEST_F(ObjectTest, FirstSetCreatesLaterSetsChangeAndTextsAreReleasedAfterwards)
{
    AxObject *o = axAllocObject(&g_leaf, nullptr, nullptr);
    const char *names[] = {"a", nullptr};
    int token = 0;
    EXPECT_EQ(axSetObjectParams(o, "SText", "first", "iCount", 5, "dValue", 1.23456, "LNames", names, "PData",
                                &token, "iCreateOnly", 8, "iReadOnly", 9, nullptr),
              1);
    // The first set calls create and not set_params, so g_sets is still 0 and the next set brings
    // it to 1.
    EXPECT_EQ(g_creates, 1);
    Leaf *leaf = reinterpret_cast<Leaf *>(o);
    EXPECT_STREQ(leaf->base.s, "first");
    EXPECT_EQ(leaf->base.i, 5);
    EXPECT_EQ(leaf->shared, 5); // the same key sets every class's entry
    // A double from a variadic list is cut to four decimals: 1.23456 * 10000 is 12345.6, kept as
    // 12345; rounding would give 1.2346.
    EXPECT_DOUBLE_EQ(leaf->base.d, 1.2345);
    // The list is stored as the caller's pointer, so it has to stay valid while the object uses
    // it.
    EXPECT_EQ(leaf->base.list, names);
    EXPECT_EQ(leaf->base.p, &token);
    EXPECT_EQ(leaf->base.creation_only, 8);
    EXPECT_EQ(leaf->base.read_only, 4); // access 4 is never set
    // Later changes: set_params sees the old text in the saved copy.
    EXPECT_EQ(axSetObjectParams(o, "SText", "second", "iCreateOnly", 1, nullptr), 1);
    EXPECT_EQ(g_sets, 1);
    EXPECT_EQ(g_old_text_seen, "first");
    EXPECT_STREQ(leaf->base.s, "second");
    // Access 5 after creation: the new value 1 is ignored, yet the call still reports success.
    EXPECT_EQ(leaf->base.creation_only, 8);
    EXPECT_EQ(axGetSavedObject(o), nullptr);
    // A NULL text keeps the old one.
    axSetObjectParams(o, "SText", nullptr, nullptr);
    EXPECT_STREQ(leaf->base.s, "second");
    EXPECT_EQ(axDestroyObject(o), 5);
    EXPECT_EQ(g_destroys, 1);
}

TEST_F(ObjectTest, GetParamsWritesEachTypeAndTheObjectsOwnText)
{
    AxObject *o = axAllocObject(&g_leaf, nullptr, nullptr);
    axSetObjectParams(o, "bFlag", 1, "SText", "hello", "dValue", -0.5, nullptr);
    int32_t flag = 0, count = 0, leaf_value = 0;
    char *text = nullptr;
    double value = 0;
    EXPECT_EQ(axGetObjectParams(o, "bFlag", &flag, "SText", &text, "iCount", &count, "dValue", &value,
                                "iLeaf", &leaf_value, nullptr),
              1);
    EXPECT_EQ(flag, 1);
    // The caller gets the object's own pointer and no copy, so it must not free it or use it once
    // the object is gone.
    EXPECT_EQ(text, reinterpret_cast<Base *>(o)->s);
    EXPECT_EQ(count, 12); // the root class's "iCount" is written last
    EXPECT_DOUBLE_EQ(value, -0.5);
    EXPECT_EQ(leaf_value, 7);
    int32_t nothing = 0;
    EXPECT_EQ(axGetObjectParams(o, "iNoSuchKey", &nothing, nullptr), 0);
    EXPECT_EQ(axGetObjectParams(nullptr, "iCount", &count, nullptr), 0);
    axDestroyObject(o);
}

TEST_F(ObjectTest, VariadicListsStopAtLettersTheyCannotCarry)
{
    AxObject *o = axAllocObject(&g_leaf, nullptr, nullptr);
    // Through "..." a float arrives as a double and an int16_t as an int. Reading stops at such a
    // letter: iCount before it is set, iLeaf after it keeps its default 7 instead of 9.
    axSetObjectParams(o, "iCount", 3, "fRatio", 2.0, "iLeaf", 9, nullptr);
    Leaf *leaf = reinterpret_cast<Leaf *>(o);
    EXPECT_EQ(leaf->base.i, 3);
    EXPECT_EQ(leaf->leaf_value, 7); // after "f" nothing is applied
    axSetObjectParams(o, "sSmall", 4, "iLeaf", 9, nullptr);
    EXPECT_EQ(leaf->leaf_value, 7);
    axDestroyObject(o);
}

TEST_F(ObjectTest, LongKeywordListsAreTakenWhole)
{
    // Forty pairs: more than the historical 31 must neither overflow nor be cut.
    std::vector<AxArg> args;
    // The iLeaf pair comes last as a marker: a list cut anywhere before pair 40 would leave it at
    // 7.
    for (int n = 0; n < 39; n++) args.push_back(AxArg{"iCount", n});
    args.push_back(AxArg{"iLeaf", 40});
    AxObject *o = axCreateObjectArg(&g_leaf, nullptr, nullptr, args.data(), int(args.size()));
    ASSERT_TRUE(o);
    EXPECT_EQ(reinterpret_cast<Leaf *>(o)->leaf_value, 40);
    axDestroyObject(o);
    AxObject *v = axAllocObject(&g_leaf, nullptr, nullptr);
    axSetObjectParams(v, "iCount", 1, "iCount", 2, "iCount", 3, "iCount", 4, "iCount", 5, "iCount", 6,
                      "iCount", 7, "iCount", 8, "iCount", 9, "iCount", 10, "iCount", 11, "iCount", 12,
                      "iCount", 13, "iCount", 14, "iCount", 15, "iCount", 16, "iCount", 17, "iCount", 18,
                      "iCount", 19, "iCount", 20, "iCount", 21, "iCount", 22, "iCount", 23, "iCount", 24,
                      "iCount", 25, "iCount", 26, "iCount", 27, "iCount", 28, "iCount", 29, "iCount", 30,
                      "iCount", 31, "iCount", 32, "iLeaf", 33, nullptr);
    EXPECT_EQ(reinterpret_cast<Leaf *>(v)->leaf_value, 33);
    axDestroyObject(v);
}

TEST_F(ObjectTest, FailedCreationFreesTheObject)
{
    // A copy of the class whose create reports failure, with initialized cleared so that it goes
    // through class initialisation itself. axCreateObjectArg then returns null, so the caller has
    // no object to release.
    AxClassRec failing = g_base;
    failing.create = [](AxObject *) { return 0; };
    failing.initialized = 0;
    AxArg a{"SText", int64_t(reinterpret_cast<intptr_t>("leak check"))};
    EXPECT_EQ(axCreateObjectArg(&failing, nullptr, nullptr, &a, 1), nullptr);
    EXPECT_EQ(axCreateObjectArg(nullptr, nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(axSetObjectParamsArg(nullptr, nullptr, 0), 0);
}

} // namespace
