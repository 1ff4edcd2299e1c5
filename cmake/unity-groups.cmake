# The unity build's groups of files, per target: written by tools/unity-groups,
# which tells how it chooses them; files no group names compile alone.
ax_unity_group(axaudio 1
  audio/avi.cpp
  audio/avi_index.cpp
  audio/device/wave_device.cpp
  audio/device/wave_driver.cpp
  audio/driver.cpp
  audio/driver_list.cpp
  audio/driver_samples.cpp
  audio/file_types.cpp
  audio/io_data.cpp
  audio/pcm/alsa_port.cpp)
ax_unity_group(axaudio 2
  audio/driver_plugin.cpp
  audio/io_host.cpp
  audio/pcm/file_port.cpp
  audio/pcm/pcm_port.cpp
  audio/pcm/virtual_port.cpp
  audio/raw_reader.cpp
  audio/riff.cpp
  audio/sound_player.cpp
  audio/wav_data.cpp
  audio/wav_header.cpp)
ax_unity_group(axaudio 3
  audio/io_slots.cpp
  audio/wav_info_chunk.cpp
  audio/wave_info.cpp)
ax_unity_group(axbase 1
  base/binary_io.cpp
  base/command_thread.cpp
  base/debug.cpp
  base/event.cpp
  base/exit.cpp
  base/folders.cpp
  base/g711.cpp
  base/kanji/converter.cpp
  base/kanji/kanji.cpp
  base/kanji/utf.cpp)
ax_unity_group(axbase 2
  base/file.cpp
  base/kanji/kanji_filter.cpp
  base/memory.cpp
  base/mutex.cpp
  base/numeric.cpp
  base/options.cpp
  base/paper.cpp
  base/path.cpp
  base/plugin/handle.cpp
  base/plugin/plugin_files.cpp)
ax_unity_group(axbase 3
  base/kanji/locale.cpp
  base/kanji/multibyte.cpp
  base/plugin/host_services.cpp
  base/plugin/loader.cpp
  base/plugin/registry.cpp
  base/replace_file.cpp
  base/sample_format.cpp
  base/shell_words.cpp
  base/thread.cpp
  base/time_format.cpp)
ax_unity_group(axbase 4
  base/plugin/platform.cpp
  base/text_line.cpp)
ax_unity_group(axdsp 1
  dsp/bluestein.cpp
  dsp/cepstrum.cpp
  dsp/cpu_lanes.cpp
  dsp/cqt_config.cpp
  dsp/cqt_drivers.cpp
  dsp/cqt_window.cpp
  dsp/decimate.cpp
  dsp/fft_pack.cpp
  dsp/fft_plugin.cpp
  dsp/fft_thread.cpp)
ax_unity_group(axdsp 2
  dsp/cqt_forward.cpp
  dsp/dot.cpp
  dsp/fft_shift.cpp
  dsp/filtfilt.cpp
  dsp/fir_design.cpp
  dsp/iir_design.cpp
  dsp/interpolate.cpp
  dsp/linear_solve.cpp
  dsp/resample.cpp
  dsp/resampler.cpp)
ax_unity_group(axdsp 3
  dsp/cqt_inverse.cpp
  dsp/fft.cpp
  dsp/filter.cpp
  dsp/kaiser.cpp)
ax_unity_group(axdsp 4
  dsp/cqt_thread.cpp
  dsp/fft_lanes.cpp)
ax_unity_group(axdsp 5
  dsp/fft_radix2.cpp
  dsp/spectrum.cpp)
ax_unity_group(axdsp 6
  dsp/fft_vector.cpp
  dsp/spectrum_array.cpp)
ax_unity_group(axdsp 7
  dsp/polyphase.cpp
  dsp/safe_file.cpp
  dsp/twiddle.cpp
  dsp/window.cpp)
ax_unity_group(axmatrix 1
  matrix/block_kernel.cpp
  matrix/reflector_block.cpp)
ax_unity_group(axmatrix 2
  matrix/element.cpp
  matrix/file_io.cpp)
ax_unity_group(axnative 1
  native/backend/backend.cpp
  native/backend/testing.cpp
  native/controls/common.cpp
  native/controls/dialog.cpp
  native/dialogs/dialog_common.cpp
  native/dialogs/file_dialog.cpp
  native/dialogs/gtk_choosers.cpp
  native/gdi/blit.cpp
  native/gdi/brush.cpp
  native/gdi/caps.cpp)
ax_unity_group(axnative 2
  native/backend/gtk.cpp
  native/controls/window_scrollbar.cpp
  native/dialogs/message_box.cpp
  native/gdi/dc.cpp
  native/gdi/font_list.cpp
  native/gdi/kept_pixels.cpp
  native/gdi/objects.cpp
  native/gdi/syscolor.cpp
  native/image/picture_bounds.cpp
  native/input/mouse.cpp)
ax_unity_group(axnative 3
  native/backend/headless.cpp
  native/controls/button.cpp
  native/gdi/dib.cpp
  native/gdi/mapping.cpp
  native/gdi/raster.cpp
  native/gdi/text.cpp
  native/image/image_file.cpp
  native/input/keyboard.cpp
  native/menu/accelerator.cpp
  native/message/end_signals.cpp)
ax_unity_group(axnative 4
  native/controls/combobox.cpp
  native/gdi/surface.cpp)
ax_unity_group(axnative 5
  native/controls/listbox.cpp
  native/gdi/draw.cpp)
ax_unity_group(axnative 6
  native/controls/listbox_input.cpp
  native/dialogs/headless_choosers.cpp
  native/gdi/shapes.cpp
  native/menu/menu_draw.cpp
  native/message/dispatch.cpp
  native/message/modal.cpp
  native/message/timers.cpp
  native/paint/erase.cpp
  native/paint/update_region.cpp
  native/paint/visible_region.cpp)
ax_unity_group(axnative 7
  native/controls/progress.cpp
  native/input/caret_blink.cpp
  native/input/cursor.cpp
  native/input/focus.cpp
  native/menu/menu.cpp
  native/message/queue.cpp
  native/shell/clipboard.cpp
  native/shell/drop.cpp
  native/shell/instance.cpp
  native/shell/instance_message.cpp)
ax_unity_group(axnative 8
  native/controls/scrollbar.cpp
  native/metafile/metafile.cpp
  native/window/rect.cpp)
ax_unity_group(axnative 9
  native/controls/static.cpp
  native/window/geometry.cpp
  native/window/placement.cpp
  native/window/window_class.cpp
  native/window/window_data.cpp)
ax_unity_group(axnative 10
  native/dialogs/choosers.cpp
  native/paint/window_dc.cpp
  native/shell/desktop.cpp)
ax_unity_group(axnative 11
  native/message/def_window_proc.cpp
  native/print/destinations.cpp
  native/print/print_form.cpp
  native/window/tree.cpp
  native/window/window_create.cpp)
ax_unity_group(axnative 12
  native/message/signal.cpp
  native/window/handle_table.cpp)
ax_unity_group(axtoolkit 1
  toolkit/core/builtin_strings.cpp
  toolkit/core/callback.cpp
  toolkit/core/component.cpp
  toolkit/core/dialog.cpp
  toolkit/core/dialog_file.cpp
  toolkit/core/dialog_page_setup.cpp
  toolkit/core/dialog_seams.cpp
  toolkit/core/layout.cpp
  toolkit/core/object.cpp
  toolkit/graphics/colors.cpp)
ax_unity_group(axtoolkit 2
  toolkit/core/dialog_message.cpp
  toolkit/core/frame.cpp
  toolkit/core/primitive.cpp
  toolkit/core/strings.cpp
  toolkit/core/toplevel.cpp
  toolkit/graphics/dib.cpp
  toolkit/graphics/draw.cpp
  toolkit/graphics/draw_target.cpp
  toolkit/graphics/font_names.cpp
  toolkit/graphics/graphics.cpp)
ax_unity_group(axtoolkit 3
  toolkit/graphics/dib_bmp.cpp
  toolkit/graphics/dib_bmp_info.cpp
  toolkit/graphics/dib_bmp_rows.cpp
  toolkit/graphics/dib_bmp_write.cpp
  toolkit/graphics/dib_pixels.cpp
  toolkit/graphics/draw_dib.cpp
  toolkit/graphics/drawing_plugins.cpp
  toolkit/graphics/image_handler.cpp
  toolkit/graphics/image_load_save.cpp
  toolkit/graphics/plugin_canvas.cpp)
ax_unity_group(axtoolkit 4
  toolkit/graphics/xpm.cpp
  toolkit/plugins/image_platform.cpp
  toolkit/plugins/ps_writer_text.cpp
  toolkit/widgets/button.cpp
  toolkit/widgets/canvas.cpp
  toolkit/widgets/color_dialog.cpp
  toolkit/widgets/container.cpp
  toolkit/widgets/dialog_warning.cpp
  toolkit/widgets/font_dialog.cpp
  toolkit/widgets/label.cpp)
ax_unity_group(axtoolkit 5
  toolkit/plugins/bmp_image_plugin.cpp
  toolkit/plugins/drawing_plugin_recs.cpp
  toolkit/widgets/combo_box.cpp
  toolkit/widgets/dialog_box.cpp
  toolkit/widgets/menu.cpp
  toolkit/widgets/page_setup_dialog.cpp
  toolkit/widgets/slider.cpp
  toolkit/widgets/tab_box.cpp
  toolkit/win/control_win.cpp
  toolkit/win/dialog_file_win.cpp)
ax_unity_group(axtoolkit 6
  toolkit/plugins/emf_drawing_plugin.cpp
  toolkit/widgets/list.cpp
  toolkit/widgets/option_dialog.cpp
  toolkit/widgets/printer_dialog.cpp
  toolkit/widgets/status_bar.cpp
  toolkit/widgets/tool_bar.cpp
  toolkit/win/dib_win.cpp
  toolkit/win/graphics_win.cpp
  toolkit/win/image_platform_win.cpp
  toolkit/win/image_win.cpp)
ax_unity_group(axtoolkit 7
  toolkit/plugins/image_plugin_handler.cpp
  toolkit/widgets/param_field.cpp
  toolkit/win/dialog_win.cpp
  toolkit/win/draw_win.cpp
  toolkit/win/list_win.cpp
  toolkit/win/scrolled_body_win.cpp
  toolkit/win/status_bar_win.cpp
  toolkit/win/text_field_win.cpp)
ax_unity_group(axtoolkit 8
  toolkit/plugins/printer_drawing_plugin.cpp
  toolkit/widgets/text_field.cpp
  toolkit/win/primitive_win.cpp)
ax_unity_group(axtoolkit 9
  toolkit/plugins/ps_drawing_plugin.cpp
  toolkit/win/window_proc.cpp)
ax_unity_group(axvector 1
  vector/alloc_forms.cpp
  vector/note.cpp
  vector/random.cpp
  vector/wave_file.cpp)
ax_unity_group(axvector 2
  vector/complex_log.cpp
  vector/eval.cpp)
ax_unity_group(axvector 3
  vector/file_io.cpp
  vector/histogram.cpp)
ax_unity_group(bench_app 1
  bench/app_bench_file.cpp
  bench/app_edit.cpp
  bench/app_thread_times.cpp)
ax_unity_group(bench_app_labels 1
  bench/app_bench_file.cpp
  bench/app_labels.cpp)
ax_unity_group(bench_app_open 1
  bench/app_bench_file.cpp
  bench/app_open.cpp)
ax_unity_group(bench_app_spectrogram_window 1
  bench/app_bench_file.cpp
  bench/app_spectrogram_window.cpp
  bench/app_thread_times.cpp)
ax_unity_group(bench_app_window 1
  bench/app_bench_file.cpp
  bench/app_window_open.cpp)
ax_unity_group(input_raw 1
  plugins/common/format_slots.cpp
  plugins/common/plugin_error.cpp
  plugins/common/sample_data.cpp
  plugins/raw/input_raw.cpp)
ax_unity_group(input_sndfile 1
  plugins/common/file_suffix.cpp
  plugins/common/plugin_error.cpp
  plugins/common/sample_data.cpp
  plugins/sndfile/caf_tags.cpp
  plugins/sndfile/file_tags.cpp
  plugins/sndfile/input_sndfile.cpp
  plugins/sndfile/sndfile_formats.cpp
  plugins/sndfile/sndfile_frames.cpp
  plugins/sndfile/sndfile_headers.cpp)
ax_unity_group(input_text 1
  plugins/common/format_slots.cpp
  plugins/common/plugin_error.cpp
  plugins/common/sample_data.cpp
  plugins/text/input_text.cpp)
ax_unity_group(input_wav 1
  plugins/common/plugin_error.cpp
  plugins/wav/input_wav.cpp)
ax_unity_group(orvane-convert 1
  tools/sound_convert.cpp
  tools/sound_open.cpp)
ax_unity_group(orvane-info 1
  tools/sound_info.cpp
  tools/sound_open.cpp)
ax_unity_group(orvane-play 1
  tools/sound_open.cpp
  tools/sound_play.cpp)
ax_unity_group(orvane-view 1
  tools/sound_open.cpp
  tools/wave_view.cpp)
ax_unity_group(output_raw 1
  plugins/common/file_suffix.cpp
  plugins/common/format_slots.cpp
  plugins/common/pending_file.cpp
  plugins/common/plugin_error.cpp
  plugins/common/sample_data.cpp
  plugins/raw/output_raw.cpp)
ax_unity_group(output_sndfile 1
  plugins/common/file_suffix.cpp
  plugins/common/pending_file.cpp
  plugins/common/plugin_error.cpp
  plugins/common/sample_data.cpp
  plugins/sndfile/aiff_tags.cpp
  plugins/sndfile/file_tags.cpp
  plugins/sndfile/mp3_tags.cpp
  plugins/sndfile/output_sndfile.cpp
  plugins/sndfile/sndfile_formats.cpp
  plugins/sndfile/sndfile_frames.cpp)
ax_unity_group(output_text 1
  plugins/common/file_suffix.cpp
  plugins/common/format_slots.cpp
  plugins/common/pending_file.cpp
  plugins/common/plugin_error.cpp
  plugins/common/sample_data.cpp
  plugins/text/output_text.cpp)
ax_unity_group(output_wav 1
  plugins/common/file_suffix.cpp
  plugins/common/plugin_error.cpp
  plugins/wav/output_wav.cpp)
ax_unity_group(ovgui 1
  app/command/file_commands.cpp
  app/command/menu_bar.cpp
  app/command/menu_commands.cpp
  app/command/print_commands.cpp)
ax_unity_group(ovgui 2
  app/command/popup_menu.cpp
  app/command/view_commands.cpp)
ax_unity_group(ovgui 3
  app/dialogs/amplify_dialog.cpp
  app/dialogs/analysis_dialog.cpp
  app/dialogs/edit_dialog_values.cpp
  app/dialogs/save_dialog.cpp
  app/dialogs/string_change_dialog.cpp)
ax_unity_group(ovgui 4
  app/dialogs/bit_conv_dialog.cpp
  app/dialogs/filtering_dialog.cpp)
ax_unity_group(ovgui 5
  app/dialogs/format_dialog.cpp
  app/dialogs/insert_pause_dialog.cpp)
ax_unity_group(ovgui 6
  app/dialogs/maximize_dialog.cpp
  app/dialogs/rate_change_dialog.cpp
  app/dialogs/save_by_label_dialog.cpp)
ax_unity_group(ovgui 7
  app/dialogs/samp_freq_conv_dialog.cpp
  app/dialogs/song_info_dialog.cpp)
ax_unity_group(ovgui 8
  app/dialogs/spectrogram_dialog.cpp
  app/dialogs/value_change_dialog.cpp)
ax_unity_group(ovgui 9
  app/handoff_hooks.cpp
  app/startup.cpp)
ax_unity_group(ovgui 10
  app/window/commands/analysis_window.cpp
  app/window/commands/label_dialog.cpp
  app/window/commands/label_search.cpp
  app/window/commands/save_by_label.cpp
  app/window/commands/selection_commands.cpp)
ax_unity_group(ovgui 11
  app/window/commands/extraction.cpp
  app/window/commands/play_commands.cpp)
ax_unity_group(ovgui 12
  app/window/drawing/coordinates.cpp
  app/window/drawing/graphics.cpp
  app/window/drawing/info_lines.cpp
  app/window/drawing/labels_draw.cpp
  app/window/drawing/overview.cpp
  app/window/drawing/top_level.cpp
  app/window/drawing/window_rec.cpp)
ax_unity_group(ovgui 13
  app/window/drawing/piano_keys.cpp
  app/window/drawing/scales.cpp
  app/window/drawing/waveform.cpp)
ax_unity_group(ovgui 14
  app/window/drawing/spectrogram_draw.cpp
  app/window/drawing/wave_image.cpp)
ax_unity_group(ovgui 15
  app/window/frame/canvas_input.cpp
  app/window/frame/canvas_setup.cpp
  app/window/frame/components.cpp)
ax_unity_group(ovgui 16
  app/window/view/clipboard_window.cpp
  app/window/view/cursor.cpp
  app/window/view/label_edit.cpp
  app/window/view/menu_hooks.cpp
  app/window/view/redraw.cpp
  app/window/view/scroll.cpp
  app/window/view/short_file.cpp
  app/window/view/song_info_cut.cpp
  app/window/view/sub_area.cpp
  app/window/view/text_room.cpp)
ax_unity_group(ovgui 17
  app/window/view/selection.cpp
  app/window/view/view_state.cpp)
ax_unity_group(ovgui 18
  app/window/view/sense_level.cpp
  app/window/view/zoom.cpp)
ax_unity_group(ovwave 1
  app/settings/analysis_length.cpp
  app/settings/config.cpp
  app/settings/engine_settings.cpp
  app/settings/option_table.cpp
  app/settings/temp_folder.cpp
  app/settings/type_names.cpp)
ax_unity_group(ovwave 2
  app/wave/amplitude_range.cpp
  app/wave/analysis.cpp
  app/wave/analysis_wave.cpp
  app/wave/chunk_scan.cpp
  app/wave/data_type.cpp
  app/wave/edit_entry.cpp
  app/wave/edit_progress.cpp
  app/wave/engine_state.cpp
  app/wave/label_file.cpp
  app/wave/rate_convert.cpp)
ax_unity_group(ovwave 3
  app/wave/buffer_io.cpp
  app/wave/edit_step.cpp
  app/wave/fast_decibel.cpp
  app/wave/label_format.cpp
  app/wave/sample_access.cpp
  app/wave/temp_file.cpp
  app/wave/thin_block.cpp
  app/wave/wave_core.cpp
  app/wave/wave_rec.cpp
  app/wave/wave_thin_length.cpp)
ax_unity_group(ovwave 4
  app/wave/edit_output.cpp
  app/wave/open_wave.cpp
  app/wave/playback.cpp
  app/wave/safe_save.cpp)
ax_unity_group(ovwave 5
  app/wave/generate.cpp
  app/wave/region_stream.cpp
  app/wave/spectrogram.cpp)
ax_unity_group(ovwave 6
  app/wave/label_read_worker.cpp
  app/wave/region_ops.cpp
  app/wave/wave_access.cpp)
ax_unity_group(test_app 1
  tests/app/analysis_test.cpp
  tests/app/buffer_io_test.cpp
  tests/app/check_layers_test.cpp
  tests/app/chunk_scan_test.cpp
  tests/app/data_type_test.cpp
  tests/app/edit_depth_test.cpp
  tests/app/edit_entry_test.cpp
  tests/app/edit_ops_test.cpp
  tests/app/edit_output_test.cpp
  tests/app/engine_state_test.cpp)
ax_unity_group(test_app 2
  tests/app/edit_failure_test.cpp
  tests/app/fast_decibel_test.cpp
  tests/app/generate_test.cpp
  tests/app/label_corpus_test.cpp
  tests/app/label_format_test.cpp
  tests/app/label_store_test.cpp
  tests/app/peak_buffer_test.cpp
  tests/app/rate_convert_test.cpp
  tests/app/sample_access_test.cpp
  tests/app/sample_buffer_test.cpp)
ax_unity_group(test_app 3
  tests/app/label_file_test.cpp
  tests/app/open_wave_test.cpp
  tests/app/samples_hash_test.cpp
  tests/app/settings_test.cpp
  tests/app/wave_thin_length_test.cpp
  tests/app/wave_view_output_test.cpp
  tests/app/wave_view_tool_test.cpp)
ax_unity_group(test_app 4
  tests/app/save_test.cpp
  tests/app/temp_file_test.cpp
  tests/app/worker_fields_test.cpp)
ax_unity_group(test_audio 1
  tests/audio/device_name_test.cpp
  tests/audio/device_wave_test.cpp
  tests/audio/driver_conversion_test.cpp
  tests/audio/driver_fake.cpp
  tests/audio/driver_object_test.cpp
  tests/audio/driver_play_command_test.cpp
  tests/audio/driver_plugin_test.cpp
  tests/audio/driver_virtual_test.cpp
  tests/audio/io_file_types_test.cpp
  tests/audio/io_open_test.cpp)
ax_unity_group(test_audio 2
  tests/audio/io_data_test.cpp
  tests/audio/io_slots_test.cpp
  tests/audio/pcm_alsa_test.cpp
  tests/audio/pcm_file_test.cpp
  tests/audio/pcm_virtual_test.cpp
  tests/audio/plugin_search_state.cpp
  tests/audio/wav_data_test.cpp
  tests/audio/wav_info_chunk_test.cpp
  tests/audio/wav_plugin_host_test.cpp)
ax_unity_group(test_audio 3
  tests/audio/io_mock_plugins.cpp
  tests/audio/wav_header_test.cpp
  tests/audio/wave_info_test.cpp)
ax_unity_group(test_base 1
  tests/base/binary_io_test.cpp
  tests/base/debug_test.cpp
  tests/base/exit_test.cpp
  tests/base/file_test.cpp
  tests/base/folders_test.cpp
  tests/base/memory_test.cpp
  tests/base/numeric_test.cpp
  tests/base/paper_test.cpp
  tests/base/plugin_core_test.cpp
  tests/base/plugin_files_test.cpp)
ax_unity_group(test_base 2
  tests/base/g711_test.cpp
  tests/base/options_test.cpp
  tests/base/plugin_loader_test.cpp
  tests/base/replace_file_test.cpp
  tests/base/sample_format_test.cpp
  tests/base/text_line_test.cpp
  tests/base/thread_test.cpp
  tests/base/time_format_test.cpp)
ax_unity_group(test_base 3
  tests/base/kanji_test.cpp
  tests/base/path_test.cpp
  tests/base/setup_test.cpp)
ax_unity_group(test_dsp 1
  tests/dsp/cepstrum_test.cpp
  tests/dsp/cqt_config_test.cpp
  tests/dsp/cqt_thread_test.cpp
  tests/dsp/decimate_test.cpp
  tests/dsp/fft_accuracy_test.cpp
  tests/dsp/fft_core_test.cpp
  tests/dsp/fft_lanes_test.cpp
  tests/dsp/fft_plugin_test.cpp
  tests/dsp/fir_filter_test.cpp
  tests/dsp/iir_test.cpp)
ax_unity_group(test_dsp 2
  tests/dsp/cqt_transform_test.cpp
  tests/dsp/window_test.cpp)
ax_unity_group(test_dsp 3
  tests/dsp/fft_record_test.cpp
  tests/dsp/fft_shift_test.cpp
  tests/dsp/fft_vector_test.cpp
  tests/dsp/interpolate_test.cpp
  tests/dsp/resample_test.cpp
  tests/dsp/resampler_test.cpp
  tests/dsp/window_plugin_test.cpp)
ax_unity_group(test_e2e 1
  tests/e2e/labels_e2e_test.cpp
  tests/e2e/x_session.cpp)
ax_unity_group(test_editor 1
  tests/editor/analysis_dialog_test.cpp
  tests/editor/analysis_length_test.cpp
  tests/editor/analysis_window_test.cpp
  tests/editor/canvas_input_test.cpp
  tests/editor/clipboard_window_test.cpp
  tests/editor/components_test.cpp
  tests/editor/coordinates_test.cpp
  tests/editor/dialog_tab_order_test.cpp
  tests/editor/edit_commands_test.cpp
  tests/editor/end_signals_test.cpp)
ax_unity_group(test_editor 2
  tests/editor/dialog_text_fit_test.cpp
  tests/editor/edit_changed_file_test.cpp
  tests/editor/gtk_test.cpp
  tests/editor/hand_session_test.cpp
  tests/editor/modal_progress_test.cpp
  tests/editor/save_as_tags_test.cpp
  tests/editor/save_as_types_test.cpp
  tests/editor/scales_test.cpp
  tests/editor/short_file_test.cpp
  tests/editor/startup_test.cpp)
ax_unity_group(test_editor 3
  tests/editor/edit_dialogs_test.cpp
  tests/editor/sub_area_test.cpp)
ax_unity_group(test_editor 4
  tests/editor/edit_table_test.cpp
  tests/editor/editor_harness.cpp
  tests/editor/extraction_test.cpp
  tests/editor/graphics_test.cpp
  tests/editor/waveform_test.cpp)
ax_unity_group(test_editor 5
  tests/editor/file_commands_test.cpp
  tests/editor/gone_file_view_test.cpp
  tests/editor/label_commands_test.cpp
  tests/editor/menu_bar_test.cpp
  tests/editor/piano_keys_test.cpp
  tests/editor/play_commands_test.cpp
  tests/editor/popup_menu_test.cpp
  tests/editor/redraw_test.cpp
  tests/editor/ring_test.cpp
  tests/editor/selection_test.cpp)
ax_unity_group(test_editor 6
  tests/editor/format_dialog_test.cpp
  tests/editor/meter_labels_test.cpp)
ax_unity_group(test_editor 7
  tests/editor/info_area_test.cpp
  tests/editor/song_info_cut_test.cpp
  tests/editor/spectrogram_draw_test.cpp
  tests/editor/text_layout_test.cpp
  tests/editor/window_memory_test.cpp
  tests/editor/zoom_test.cpp)
ax_unity_group(test_editor 8
  tests/editor/info_lines_test.cpp
  tests/editor/readme_shortcuts_test.cpp)
ax_unity_group(test_editor 9
  tests/editor/label_read_test.cpp
  tests/editor/open_failure_test.cpp
  tests/editor/replaced_file_test.cpp)
ax_unity_group(test_editor 10
  tests/editor/labels_draw_test.cpp
  tests/editor/replaced_file_edit_test.cpp)
ax_unity_group(test_editor 11
  tests/support/process_state.cpp
  tests/support/toolkit_languages.cpp)
ax_unity_group(test_matrix 1
  tests/matrix/block_kernel_test.cpp
  tests/matrix/construct_test.cpp
  tests/matrix/eigen_test.cpp
  tests/matrix/element_test.cpp
  tests/matrix/house_test.cpp
  tests/matrix/lu_test.cpp
  tests/matrix/svd_test.cpp)
ax_unity_group(test_native 1
  tests/native/combobox_test.cpp
  tests/native/control_messages_test.cpp
  tests/native/dialog_focus_test.cpp
  tests/native/dialog_keys_test.cpp
  tests/native/edit_text_area_test.cpp
  tests/native/font_list_test.cpp
  tests/native/gdi_blit_test.cpp
  tests/native/gdi_brushes_test.cpp
  tests/native/gdi_dib_test.cpp
  tests/native/gdi_fast_path_test.cpp)
ax_unity_group(test_native 2
  tests/native/controls_dpi_test.cpp
  tests/native/dialog_texts_test.cpp
  tests/native/file_dialog_test.cpp
  tests/native/gdi_lines_test.cpp
  tests/native/gdi_objects_test.cpp
  tests/native/gdi_pens_test.cpp
  tests/native/gdi_text_ink_test.cpp
  tests/native/gtk_dialog_serving_test.cpp
  tests/native/gtk_edit_test.cpp
  tests/native/gtk_file_chooser_test.cpp)
ax_unity_group(test_native 3
  tests/native/gdi_mapping_test.cpp
  tests/native/gdi_shapes_test.cpp
  tests/native/gtk_menu_test.cpp
  tests/native/gtk_print_dialog_test.cpp
  tests/native/gtk_smoke_test.cpp
  tests/native/gtk_transient_test.cpp
  tests/native/native_smoke_test.cpp)
ax_unity_group(test_native 4
  tests/native/gdi_raster_ops_test.cpp
  tests/native/image_file_test.cpp)
ax_unity_group(test_native 5
  tests/native/gdi_text_test.cpp
  tests/native/input_test.cpp
  tests/native/listbox_test.cpp
  tests/native/menu_pictures_test.cpp
  tests/native/metafile_test.cpp
  tests/native/modal_message_serving_test.cpp
  tests/native/paint_test.cpp
  tests/native/shell_test.cpp
  tests/native/window_geometry_test.cpp
  tests/native/window_lifecycle_test.cpp)
ax_unity_group(test_native 6
  tests/native/menu_test.cpp
  tests/native/print_test.cpp
  tests/native/tab_status_test.cpp
  tests/native/window_tree_test.cpp)
ax_unity_group(test_native 7
  tests/native/message_box_test.cpp
  tests/native/window_scrollbar_test.cpp)
ax_unity_group(test_plugins 1
  tests/plugins/carried_tags_test.cpp
  tests/plugins/failure_cause_test.cpp
  tests/plugins/plugin_loading_test.cpp
  tests/plugins/plugin_record_test.cpp
  tests/plugins/raw_plugin_test.cpp
  tests/plugins/sndfile_header_test.cpp
  tests/plugins/sndfile_plugin_test.cpp
  tests/plugins/sndfile_tags_test.cpp
  tests/plugins/tag_texts_test.cpp)
ax_unity_group(test_toolkit 1
  tests/support/process_state.cpp
  tests/support/toolkit_languages.cpp)
ax_unity_group(test_toolkit 2
  tests/toolkit/bmp_image_plugin_test.cpp
  tests/toolkit/callback_test.cpp
  tests/toolkit/combo_text_test.cpp
  tests/toolkit/component_of_handle_test.cpp
  tests/toolkit/component_test.cpp
  tests/toolkit/container_test.cpp
  tests/toolkit/dialog_test.cpp
  tests/toolkit/dib_bmp_test.cpp
  tests/toolkit/draw_test.cpp
  tests/toolkit/drawing_paper_match_test.cpp)
ax_unity_group(test_toolkit 3
  tests/toolkit/canvas_test.cpp
  tests/toolkit/demo_commands_test.cpp
  tests/toolkit/demo_export_test.cpp
  tests/toolkit/dialog_box_test.cpp
  tests/toolkit/dib_test.cpp
  tests/toolkit/drawing_state_test.cpp
  tests/toolkit/graphics_test.cpp
  tests/toolkit/group_title_test.cpp
  tests/toolkit/gtk_smoke_test.cpp
  tests/toolkit/layout_test.cpp)
ax_unity_group(test_toolkit 4
  tests/toolkit/destroy_in_callback_test.cpp
  tests/toolkit/strings_test.cpp)
ax_unity_group(test_toolkit 5
  tests/toolkit/dialog_language_test.cpp
  tests/toolkit/dib_win_test.cpp
  tests/toolkit/drawing_pages_test.cpp
  tests/toolkit/modal_owner_test.cpp
  tests/toolkit/number_field_keys_test.cpp
  tests/toolkit/object_test.cpp
  tests/toolkit/slider_test.cpp
  tests/toolkit/status_bar_test.cpp
  tests/toolkit/tool_bar_test.cpp
  tests/toolkit/toolkit_environment.cpp)
ax_unity_group(test_toolkit 6
  tests/toolkit/draw_pixels_test.cpp
  tests/toolkit/image_handler_test.cpp
  tests/toolkit/menu_test.cpp
  tests/toolkit/option_dialog_test.cpp
  tests/toolkit/page_setup_dialog_test.cpp
  tests/toolkit/plugin_canvas_test.cpp)
ax_unity_group(test_toolkit 7
  tests/toolkit/emf_drawing_plugin_test.cpp
  tests/toolkit/text_field_test.cpp
  tests/toolkit/theme_pictures_test.cpp
  tests/toolkit/toplevel_test.cpp)
ax_unity_group(test_toolkit 8
  tools/toolkit-demo/demo_commands.cpp
  tools/toolkit-demo/demo_pattern.cpp)
ax_unity_group(test_vector 1
  tests/vector/alloc_forms_test.cpp
  tests/vector/plugin_core_test.cpp)
ax_unity_group(test_vector 2
  tests/vector/construct_test.cpp
  tests/vector/math_plugin_test.cpp
  tests/vector/math_test.cpp
  tests/vector/numbers_test.cpp
  tests/vector/operator_types_test.cpp
  tests/vector/reduce_test.cpp)
ax_unity_group(test_vector 3
  tests/vector/element_test.cpp
  tests/vector/plugin_hook_test.cpp
  tests/vector/sort_test.cpp
  tests/vector/transcendental_test.cpp)
ax_unity_group(toolkit_demo 1
  tools/toolkit-demo/demo_commands.cpp
  tools/toolkit-demo/demo_pattern.cpp
  tools/toolkit-demo/toolkit_demo.cpp)
