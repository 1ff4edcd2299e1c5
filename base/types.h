#pragma once

// Boolean results of the libraries.
#define AX_TRUE 1
#define AX_FALSE 0

#if defined(__GNUC__)
#define AX_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define AX_PRINTF(fmt_index, first_arg)
#endif
