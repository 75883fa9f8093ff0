#include "text_style.h"

#include "acad/ads.h"

namespace kelda {

TextStyleScope::TextStyleScope() {
    resbuf value;
    if (acedGetVar("TEXTSTYLE", &value) == RTNORM && value.restype == RTSTR)
        previous_ = value.resval.rstring;
    // Name, font (Enter keeps the style's own), height 0 (asked for by
    // each TEXT), width factor 1, no obliquing; the style becomes current.
    acedCommand({"STYLE", kTextStyle, "", 0.0, 1.0, 0.0});
}

TextStyleScope::~TextStyleScope() {
    if (previous_.empty()) return;
    resbuf value;
    value.restype = RTSTR;
    value.resval.rstring = previous_;
    acedSetVar("TEXTSTYLE", &value);
}

}  // namespace kelda
