// The add-on's dialog resources for tests that run its dialogs in-process.
#pragma once

#include <gtest/gtest.h>

#include "resources/resources.h"

namespace testing_support {

/// Registers the add-on's resources under a module handle of their own and
/// makes them the current resources while the object lives.
class AddOnResources {
public:
    AddOnResources() {
        AfxRegisterModuleResources(module(), &kelda::Resources());
        AfxSetResourceHandle(module());
    }
    ~AddOnResources() { AfxUnregisterModuleResources(module()); }
    AddOnResources(const AddOnResources&) = delete;
    AddOnResources& operator=(const AddOnResources&) = delete;

    static HINSTANCE module() {
        static int token;
        return reinterpret_cast<HINSTANCE>(&token);
    }
};

/// A test of the add-on's dialogs.
class AddOnDialogTest : public ::testing::Test {
protected:
    AddOnResources resources_;
};

}  // namespace testing_support
