#pragma once
// How many doubles the widest vector unit the processor offers holds, for
// the kernels built in several widths: 8 with AVX-512, 4 with AVX2, else 2
// (SSE2 on x86-64, NEON elsewhere). Asked of the processor once.

int axWidestDoubleLanes(void);
