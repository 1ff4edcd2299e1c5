// Component methods of a composite that owns no native window of its own
// (a dialog box, a parameter field): sizes are those of the component it
// keeps, which Target finds.
#pragma once

#include "toolkit/core/component.h"
#include "toolkit/core/object.h"

template <AxComponent *(*Target)(AxComponent *)>
constexpr AxComponentMethods axForwardedMethods(int (*map)(AxComponent *), int (*unmap)(AxComponent *),
                                                int (*set_sensitive)(AxComponent *, int))
{
    return AxComponentMethods{
        .map = map,
        .unmap = unmap,
        .set_size = [](AxComponent *c, int w, int h) { return axSetSize(Target(c), w, h); },
        .get_size = [](AxComponent *c, int *w, int *h) { return axGetSize(Target(c), w, h); },
        .get_client_size = [](AxComponent *c, int *w, int *h) { return axGetClientSize(Target(c), w, h); },
        .set_sensitive = set_sensitive,
        .reserved = nullptr,
        .add_callback = nullptr,
        .remove_callback = nullptr,
        .call_reason = nullptr,
        .mouse_position = nullptr,
        .key_sym = nullptr,
        .typed_char = nullptr,
    };
}
