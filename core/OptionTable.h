// An option record described once, as a table of its fields: each field's
// name, its key in the project's KELT.INI, what it produces in the tool's
// option file, its range and (by the record's own initializer) its default.
// The subsystems keep one table per record beside it; whoever reads, keeps,
// explores or shows the options walks the table instead of naming fields.
#pragma once

#include <charconv>
#include <functional>
#include <string>
#include <vector>

namespace kelt {

template <typename Record> struct OptionField {
  const char* name;          // as the record spells it: "Placement"
  const char* key = nullptr; // in KELT.INI's [settings]; null: not kept
  const char* produces = ""; // the option file's line, for the reader
  const char* label = "";    // the words of a step's option entry, if any
  // Exactly one of these names the member.
  int Record::*number = nullptr;
  bool Record::*flag = nullptr;
  std::string Record::*text = nullptr;
  int low = 0; // the range of a number, both ends included
  int high = 1;
};

template <typename Record> using OptionTable = std::vector<OptionField<Record>>;

// A 0/1 field: a flag, or a number of range 0 to 1.
template <typename Record> bool IsSwitch(const OptionField<Record>& field) {
  return field.flag != nullptr ||
         (field.number != nullptr && field.low == 0 && field.high == 1);
}

// The field's value as KELT.INI holds it: numbers in decimal, flags 0 or 1,
// texts as they are.
template <typename Record>
std::string FieldText(const Record& record, const OptionField<Record>& field) {
  if (field.number != nullptr)
    return std::to_string(record.*field.number);
  if (field.flag != nullptr)
    return record.*field.flag ? "1" : "0";
  return record.*field.text;
}

// The default, from the record's own initializer.
template <typename Record>
std::string DefaultText(const OptionField<Record>& field) {
  return FieldText(Record{}, field);
}

// Sets the field from a text: a whole number inside the range (flags 0 or
// 1), any text for a text field. False, and the record unchanged, for
// anything else.
template <typename Record>
bool SetFieldText(Record& record, const OptionField<Record>& field,
                  const std::string& text) {
  if (field.text != nullptr) {
    record.*field.text = text;
    return true;
  }
  int value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  const int low = field.flag != nullptr ? 0 : field.low;
  const int high = field.flag != nullptr ? 1 : field.high;
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      value < low || value > high)
    return false;
  if (field.number != nullptr)
    record.*field.number = value;
  else
    record.*field.flag = value != 0;
  return true;
}

// The field of that name, null when the table has none.
template <typename Record>
const OptionField<Record>* FindField(const OptionTable<Record>& table,
                                     const std::string& name) {
  for (const OptionField<Record>& field : table)
    if (name == field.name)
      return &field;
  return nullptr;
}

// One field of a process-wide record, its type left behind: what the kept
// choices walk over every record alike.
struct BoundOption {
  std::string name;
  const char* key = nullptr;
  std::string byDefault;
  std::function<std::string()> get;
  std::function<bool(const std::string&)> set;
};

template <typename Record>
void BindOptions(const OptionTable<Record>& table, Record& (*record)(),
                 std::vector<BoundOption>& out) {
  for (const OptionField<Record>& field : table)
    out.push_back({field.name, field.key, DefaultText(field),
                   [record, &field] { return FieldText(record(), field); },
                   [record, &field](const std::string& text) {
                     return SetFieldText(record(), field, text);
                   }});
}

} // namespace kelt
