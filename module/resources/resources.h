// The add-on's resources: dialog templates 17000 to 17078 and bitmaps.
#pragma once

#include "acad/mfc.h"
#include "resource.h"

namespace kelda {

/// Caption of the add-on's dialogs.
inline constexpr const char* kCaption =
    "Ductora V1.0 作者：Veltran  邮箱: veltran@kelda.example  电话: 010-6000-0000";
/// Caption of input-check message boxes inside a dialog.
inline constexpr const char* kCheckCaption = "Ductora V1.0";

const ModuleResources& Resources();

/// A key press of Enter or Esc, which the add-on's dialogs swallow.
inline bool IsEnterOrEscape(const MSG& msg) {
    return msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN);
}

// Templates kept beside the dialogs they belong to.
void AddExchangerVesselTemplates(ModuleResources& resources);
void AddNozzleTemplates(ModuleResources& resources);
void AddSheetTemplates(ModuleResources& resources);
void AddTitleBlockTemplate(ModuleResources& resources);

}  // namespace kelda
