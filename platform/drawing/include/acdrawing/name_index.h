// Table records (layers, linetypes, blocks, kept records) found by name without regard to
// case through a hash map over their positions, kept up as records are
// added, so that a drawing of a hundred thousand layers is not searched line
// by line for each one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "acdrawing/string_hash.h"

namespace host {

class NameIndex {
public:
    /// The position of the first record named name in records, or npos.
    /// Records added at the end since the last call are taken in; a record
    /// renamed or taken away must be told with forget().
    template <class T>
    std::size_t find(const std::vector<T>& records, std::string_view name) {
        if (indexed_ > records.size()) forget();
        for (; indexed_ < records.size(); ++indexed_)
            positions_.try_emplace(upper(records[indexed_].name), indexed_);
        const auto it = positions_.find(upper(name));
        return it == positions_.end() ? npos : it->second;
    }
    /// Names may have changed (a rename, an undo of table records): built
    /// anew at the next find.
    void forget() {
        positions_.clear();
        indexed_ = 0;
    }
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    static std::string upper(std::string_view s) {
        std::string u(s);
        for (char& c : u)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return u;
    }
    std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> positions_;
    std::size_t indexed_ = 0;
};

/// Records of several tables in one list (each with its table and name),
/// found by table and name in the same way.
class TableNameIndex {
public:
    template <class T>
    std::size_t find(const std::vector<T>& records, std::string_view table, std::string_view name) {
        if (indexed_ > records.size()) forget();
        for (; indexed_ < records.size(); ++indexed_)
            positions_.try_emplace(key(records[indexed_].table, records[indexed_].name), indexed_);
        const auto it = positions_.find(key(table, name));
        return it == positions_.end() ? NameIndex::npos : it->second;
    }
    /// As NameIndex::forget().
    void forget() {
        positions_.clear();
        indexed_ = 0;
    }

private:
    /// The table as it is (tables are named in capitals), then the name in
    /// capitals.
    static std::string key(std::string_view table, std::string_view name) {
        std::string k;
        k.reserve(table.size() + 1 + name.size());
        k.append(table).push_back('\n');
        for (char c : name)
            k.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        return k;
    }
    std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> positions_;
    std::size_t indexed_ = 0;
};

}  // namespace host
