#pragma once
// Receiver of the XML event layer's element and text events.

#include <string>

#include "Classes/XMLAttributes.h"

class XMLHandler {
public:
    virtual ~XMLHandler() = default;
    virtual void elementStart(const std::string& name, const XMLAttributes& attributes) { (void)name, (void)attributes; }
    virtual void elementEnd(const std::string& name) { (void)name; }
    // Text as expat delivers it: one run of text may come in several pieces.
    virtual void text(const std::string& characters) { (void)characters; }
};
