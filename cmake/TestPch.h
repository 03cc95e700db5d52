// The headers that nearly every test file includes, compiled once per test
// program (target_precompile_headers): with the sanitizers and the tests' own
// options, parsing gtest and the standard headers again took most of the
// compile time of each test file. Only outside headers belong here, so that a
// test file still builds on its own includes without the precompiled header.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
