// The text style the add-on's texts are written in.
#pragma once

#include <string>

namespace kelda {

/// The add-on's own text style, kept at no fixed height.
inline constexpr const char* kTextStyle = "kdtext";

/// While it lives the add-on's text style is current, so that every TEXT
/// it issues is asked for the height it is given, whatever style the user
/// had current: a style of fixed height skips that prompt, and the rest of
/// the command's values would fall on the wrong prompts (the text itself
/// then run as a command). The user's style is current again when it goes.
class TextStyleScope {
public:
    TextStyleScope();
    ~TextStyleScope();
    TextStyleScope(const TextStyleScope&) = delete;
    TextStyleScope& operator=(const TextStyleScope&) = delete;

private:
    std::string previous_;
};

}  // namespace kelda
