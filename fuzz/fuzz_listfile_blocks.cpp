// fuzz_listfile with every input across the boundary between the file reader's first two blocks.
#define QB_STRADDLE_BLOCKS
#include "fuzz_listfile.cpp"
