// The moveout loops of the spectrum and of the NMO views run four points at
// a time with AVX2 where the processor has it, and as plain loops elsewhere;
// both paths give the same bytes (the AVX2 code uses no fused multiply-add,
// and its square roots, divisions and roundings are exact per lane).
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define KORVEX_VELOCITY_AVX2 1
#else
#define KORVEX_VELOCITY_AVX2 0
#endif

// True when the AVX2 loops are taken.
bool VelocityAvx2Loops();
// false keeps to the plain loops (so that tests can compare both paths);
// true gives the processor's choice again.
void AllowVelocityAvx2Loops(bool allow);
