// The native layer: a Win32-shaped window system, GDI and devices on Linux.
