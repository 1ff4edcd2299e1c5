// The reader of a hand-off start. It first walks the framing alone (cheap,
// as a start may arrive in many pieces) and copies the texts only once the
// whole start is there.
#include "native/shell/instance_message.h"

#include <cstring>

namespace {

struct Field {
    size_t at;
    uint32_t length;
};

struct Walk {
    const char *bytes;
    size_t size;
    size_t at;
    size_t total; // text bytes so far
    size_t *needed;
};

InstanceParse takeWord(Walk *walk, uint32_t *value)
{
    if (walk->size - walk->at < sizeof(*value)) {
        *walk->needed = walk->at + sizeof(*value);
        return kInstanceIncomplete;
    }
    memcpy(value, walk->bytes + walk->at, sizeof(*value));
    walk->at += sizeof(*value);
    return kInstanceComplete;
}

InstanceParse takeText(Walk *walk, Field *field)
{
    uint32_t length = 0;
    InstanceParse got = takeWord(walk, &length);
    if (got != kInstanceComplete) return got;
    if (length > kInstanceMaxText || walk->total + length > kInstanceMaxTotal) return kInstanceMalformed;
    if (walk->size - walk->at < length) {
        *walk->needed = walk->at + length;
        return kInstanceIncomplete;
    }
    *field = Field{walk->at, length};
    walk->at += length;
    walk->total += length;
    return kInstanceComplete;
}

std::string textOf(const Walk &walk, const Field &field)
{
    return std::string(walk.bytes + field.at, field.length);
}

// The folder is checked as soon as it is there: a bad one is refused
// without waiting for the rest.
InstanceParse takeFolder(Walk *walk, Field *folder)
{
    uint32_t magic = 0;
    InstanceParse got = takeWord(walk, &magic);
    if (got != kInstanceComplete) return got;
    if (magic != kInstanceMagic) return kInstanceMalformed;
    got = takeText(walk, folder);
    if (got != kInstanceComplete) return got;
    std::string text = textOf(*walk, *folder);
    if (text.empty() || text[0] != '/' || text.find('\0') != std::string::npos) return kInstanceMalformed;
    return kInstanceComplete;
}

// The hand-off's command-line form cannot carry a double quote (in the
// name or in the sender's folder): such a start is refused, so that its
// sender opens the files itself.
bool resolve(const std::string &folder, std::string *arg)
{
    if (arg->find('\0') != std::string::npos) return false;
    if (!arg->empty() && (*arg)[0] != '/' && (*arg)[0] != '-')
        *arg = (folder == "/" ? "" : folder) + "/" + *arg;
    return arg->find('"') == std::string::npos;
}

} // namespace

InstanceParse nativeInstanceParseStart(const char *bytes, size_t size, std::vector<std::string> *args,
                                       size_t *needed)
{
    size_t unused = 0;
    Walk walk{bytes ? bytes : "", bytes ? size : 0, 0, 0, needed ? needed : &unused};
    Field folder{};
    uint32_t count = 0;
    InstanceParse got = takeFolder(&walk, &folder);
    if (got == kInstanceComplete) got = takeWord(&walk, &count);
    if (got != kInstanceComplete) return got;
    if (count > kInstanceMaxArgs) return kInstanceMalformed;
    // The places grow with what has arrived: a start that announces many
    // names and sends them slowly costs no more than it has sent.
    std::vector<Field> fields;
    for (uint32_t i = 0; i < count; i++) {
        Field field{};
        got = takeText(&walk, &field);
        if (got != kInstanceComplete) return got;
        fields.push_back(field);
    }
    std::string base = textOf(walk, folder);
    std::vector<std::string> resolved;
    for (const Field &field : fields) {
        std::string arg = textOf(walk, field);
        if (!resolve(base, &arg)) return kInstanceMalformed;
        resolved.push_back(std::move(arg));
    }
    if (args) args->insert(args->end(), resolved.begin(), resolved.end());
    return kInstanceComplete;
}
