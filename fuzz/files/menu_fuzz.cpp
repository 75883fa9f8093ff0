// Menu sources: any bytes as a .mnu file. A group that parses is loaded,
// its pull-down menus placed and an item greyed, as the add-on does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "achost/menus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto group = host::MenuModel::parse(text, "fuzz.mnu", &error);
    if (!group) return 0;
    host::MenuModel model;
    const std::string name = group->name;
    std::string firstId;
    if (!group->pops.empty() && !group->pops[0].items.empty()) firstId = group->pops[0].items[0].id;
    model.load(std::move(*group));
    model.apply("P22=+" + name + ".pop1", &error);
    if (!firstId.empty()) {
        model.apply(name + "." + firstId + "=~", &error);
        model.findItem(name, firstId);
    }
    model.unload(name);
    return 0;
}
