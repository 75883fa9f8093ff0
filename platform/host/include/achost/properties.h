// What the Properties and Layers panels of a front end show and check
// before they hand a change to the host as a command (-PROPERTIES, PURGE),
// so that the panel and the command refuse the same things alike.
#pragma once

#include <string>
#include <vector>

#include "acdrawing/drawing.h"

namespace host {

/// Why the layer cannot be deleted ("Layer \"0\" cannot be deleted."), or
/// empty when it can: it is there, not layer 0 or Defpoints, not the
/// current layer, not of an external reference, and no object of the
/// drawing or of a block is on it.
std::string layerDeleteRefusal(const Drawing& d, const std::string& name);

}  // namespace host

namespace host {

/// A property of one kind of object that the Properties panel shows and
/// -PROPERTIES changes: its keyword at the prompt (also the panel's label)
/// and what its values are.
struct PropertyField {
    enum Kind {
        Point,     // "x,y"
        Length,    // a positive number (a height, a radius)
        Width,     // a number of zero or more
        Angle,     // degrees
        Scale,     // a number other than zero
        Text,      // any text
        Style,     // a text style of the drawing
        YesNo,     // Yes or No
        ReadOnly,  // shown, never changed (an insert's block)
    };
    const char* keyword;
    Kind kind;
};

/// The fields every one of the objects has (those of their kind; texts and
/// multiline texts share theirs), in the panel's order; none when they are
/// of different kinds or of a kind without any.
std::vector<PropertyField> commonFields(const std::vector<const Entity*>& objects);
/// The field's value of the object as the panel shows it and the prompt
/// offers it.
std::string fieldValue(const Entity& e, const PropertyField& f);
/// Why text is no value of the field (the message said), or empty.
std::string fieldValueError(const Drawing& d, const PropertyField& f, const std::string& text);

/// Why text is no value of a property every object has, as CHPROP names
/// it ("C" colour, "LA" layer, "LT" linetype, "S" linetype scale), or
/// empty.
std::string chpropValueError(const Drawing& d, const std::string& property,
                             const std::string& text);

}  // namespace host
