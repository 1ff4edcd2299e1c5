#pragma once
// The skeleton of the toolkit's image plug-ins: the "dibitmap 0.1" record
// and its C slots, made from the instance type, so that a plug-in file
// holds its instance type and the functions that do the format's work.
//
// Beside the instance type P (see plugin_skeleton.h for its life), in its
// own namespace, stand
//   int setFileTypeIndex(P *, int index);   int getFileTypeIndex(P *);
//   const char *getFileExtension(P *);      uint32_t getCaps(P *);
//   int openFile(P *, const char *file_name, const char *mode);
//   int closeFile(P *);
//   int getDIBInfo(P *, AxDIBInfo *info, uint32_t *strict_mask);
//   int readDIBData(P *, AxDIBInfo *info, void *block);
// and, for a plug-in that writes or describes its files,
//   int setFileDIBInfo(P *, AxDIBInfo *file_info, uint32_t *strict_mask);
//   int setDIBInfo(P *, AxDIBInfo *info);
//   int getFileDIBInfo(P *, AxDIBInfo *file_info);
//   int writeDIBData(P *, AxDIBInfo *info, void *block);
// A slot whose function is missing stays empty.

#include "toolkit/plugins/image_plugin.h"
#include "toolkit/plugins/plugin_skeleton.h"

// What the record says of the plug-in's files.
struct ImagePluginInfo {
    ToolkitPluginInfo plugin;
    const char *const *file_types; // the three lists, NULL-terminated
    const char *const *file_descs;
    const char *const *file_filters;
    int (*is_supported)(const char *file_name_or_suffix);
};

// The record of an image instance type.
template <class P> constexpr AxDIBitmapPluginRec imagePluginRecord(const ImagePluginInfo &info)
{
    using plugin_skeleton::of;
    AxDIBitmapPluginRec rec{};
    rec.header = plugin_skeleton::header<P>(AX_DIBITMAP_PLUGIN_TYPE, info.plugin);
    rec.file_type_list = info.file_types;
    rec.file_description_list = info.file_descs;
    rec.file_filter_list = info.file_filters;
    rec.is_supported = info.is_supported;
    rec.set_file_type_index = [](void *instance, int index) {
        return setFileTypeIndex(of<P>(instance), index);
    };
    rec.get_file_type_index = [](void *instance) { return getFileTypeIndex(of<P>(instance)); };
    rec.get_file_extension = [](void *instance) { return getFileExtension(of<P>(instance)); };
    rec.get_caps = [](void *instance) { return getCaps(of<P>(instance)); };
    rec.open_file = [](void *instance, const char *file_name, const char *mode) {
        return openFile(of<P>(instance), file_name, mode);
    };
    rec.close_file = [](void *instance) { return closeFile(of<P>(instance)); };
    if constexpr (requires(P * p, AxDIBInfo * file_info, uint32_t * mask) {
                      setFileDIBInfo(p, file_info, mask);
                  })
        rec.set_file_dib_info = [](void *instance, AxDIBInfo *file_info, uint32_t *strict_mask) {
            return setFileDIBInfo(of<P>(instance), file_info, strict_mask);
        };
    if constexpr (requires(P * p, AxDIBInfo * dib_info) { setDIBInfo(p, dib_info); })
        rec.set_dib_info = [](void *instance, AxDIBInfo *dib_info) {
            return setDIBInfo(of<P>(instance), dib_info);
        };
    if constexpr (requires(P * p, AxDIBInfo * file_info) { getFileDIBInfo(p, file_info); })
        rec.get_file_dib_info = [](void *instance, AxDIBInfo *file_info) {
            return getFileDIBInfo(of<P>(instance), file_info);
        };
    rec.get_dib_info = [](void *instance, AxDIBInfo *dib_info, uint32_t *strict_mask) {
        return getDIBInfo(of<P>(instance), dib_info, strict_mask);
    };
    rec.read_dib_data = [](void *instance, AxDIBInfo *dib_info, void *block) {
        return readDIBData(of<P>(instance), dib_info, block);
    };
    if constexpr (requires(P * p, AxDIBInfo * dib_info, void *block) { writeDIBData(p, dib_info, block); })
        rec.write_dib_data = [](void *instance, AxDIBInfo *dib_info, void *block) {
            return writeDIBData(of<P>(instance), dib_info, block);
        };
    return rec;
}
