// Pressure-class dimension files: where they lie, the accepted number form,
// and the two row readers used by the routing and nozzle dialogs.
//
// A dimension file is named after its pressure class ("150LB" reads
// 150LB.txt) and lies in the data folder. Line 1 is a header and is never
// examined. Every further line starts with a bore key followed by up to
// seventeen numbers (file columns 2 to 18); column 2, the pipe's outside
// diameter, is stored halved. Problems are reported through a message
// callback, exactly one message for every failed read.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace kelda {

/// Shows one message to the user (a message box in the add-on).
using MessageFn = std::function<void(const std::string&)>;

/// Values of one dimension row: file columns 2 to 18, column k at index k - 2.
using DimValues = std::array<double, 17>;

/// The add-on's data folder: the folder of the host program (its path up to
/// and including the last separator) followed by "velmo" and a separator.
std::string DataFolder();

/// True when token is written in the accepted number form: 1 to 7 characters,
/// only digits and ".", no leading "0" unless followed by ".", at most one
/// point and that one second to last, and not ".0".
bool IsNumericText(std::string_view token);

/// Reads the row of bore from the file of pressure class pressure in
/// dataFolder into dest, checking every value and the column relations the
/// drawing code relies on. On failure shows one message and returns false;
/// values already stored keep their new contents. A row without column 18
/// leaves dest[16] as it was; hasColumn18, when given, tells whether the row
/// held that column (a 0 there is a value like any other).
bool ReadDimRow(const std::string& dataFolder, const std::string& pressure, const std::string& bore,
                DimValues& dest, const MessageFn& show, bool* hasColumn18 = nullptr);

/// The nozzle dialog's reader: also accepts "#" and "," as separators, has
/// its own message texts and checks no column relations.
bool ReadNozzleDimRow(const std::string& dataFolder, const std::string& pressure,
                      const std::string& bore, DimValues& dest, const MessageFn& show);

/// Copies a row; always succeeds.
bool CopyDimRow(const DimValues& from, DimValues& to);

}  // namespace kelda
