// The source wavelet of signal type 3 ("digitized signal") as the FD
// parameter file carries it: the first trace of a profile, taken at its own
// time increment (half of it for the exploding reflector, whose run takes
// half the time), resampled linearly to the run's time increment and scaled
// to a largest magnitude of 1.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Samples round(n * dt / deltaT) for the profile's n samples of dt (the n
// samples themselves when deltaT is 0), at most the longest wavelet a
// parameter file carries. A trace of zeros stays zero. False, with the
// message shown, when the profile cannot be read or has no samples; the
// header globals are kept as they were in every case.
bool DigitizedWaveletFromProfile(const std::string& dataFile, std::int32_t sourceType, float deltaT,
                                 std::vector<float>& wavelet);
