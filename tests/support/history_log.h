#pragma once
// Reading the install history as the runs write it: UTF-8 with its mark, one event a line after
// a "YYYY-MM-DD HH:MM:SS " time stamp.
#include <string>
#include <vector>

// The log's lines, without the UTF-8 mark; none when there is no log.
std::vector<std::wstring> HistoryLines(const std::wstring& path);
// The part of a line after its time stamp, which must have the fixed form.
std::wstring HistoryEvent(const std::wstring& line);
// Every line's event.
std::vector<std::wstring> HistoryEvents(const std::wstring& path);
// An event with its duration "after 2.1 s" written "after # s", for events whose time varies.
std::wstring WithoutDuration(const std::wstring& event);
