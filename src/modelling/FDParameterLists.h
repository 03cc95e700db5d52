// The lists of the FD panel and the codes of the FD record behind them. The
// panel's combo boxes are matched by their texts, not their positions: the
// lists change with the wave family (a seismic(elastic) model offers no
// exploding reflector, the acoustic boundary list repeats one entry), and a
// text that names no entry gives code 0.
//
// Each exchange routine works in one of two directions: kIntoRecord takes
// the shown text into the code, any other direction gives the text that
// shows the code (left as it was when the code has no entry).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kIntoRecord = 1;

// The five wave types with their codes, in this order.
const std::vector<std::string>& FDWaveTypeNames();
std::int32_t FDWaveTypeCodeAt(int index);
// The lists as a model of this wave code offers them.
std::vector<std::string> FDSourceTypeList(std::int32_t waveCode);
std::vector<std::string> FDBoundaryConditionList(std::int32_t waveCode);
const std::vector<std::string>& FDSignalTypeList();
// Output types: code = list index + 2.
const std::vector<std::string>& FDOutputTypeList();

// Wave type: into the record the code of the name (0 when none); out of
// it "electromagnetic", or the code's name when it has one.
void ExchangeWaveType(std::int32_t& code, std::string& text, int direction);
// Source and signal type: entries 0.. of the list.
void ExchangeSourceType(std::int32_t& code, std::string& text, const std::vector<std::string>& list, int direction);
void ExchangeSignalType(std::int32_t& code, std::string& text, int direction);
// Boundary condition: entries 1 to 4 (none gives 0); shown for codes 0 to
// 4, code 10 as entry 1.
void ExchangeBoundaryCondition(std::int32_t& code, std::string& text, const std::vector<std::string>& list,
                               int direction);
// Output type: entry code - 2; a text that names none gives 0.
void ExchangeOutputType(std::int32_t& code, std::string& text, int direction);
// kIntoRecord: period := 1000 / frequency, else frequency := 1000 / period;
// 0 when the divisor is not positive.
void ExchangePeriodAndFrequency(float& frequency, float& period, int direction);
