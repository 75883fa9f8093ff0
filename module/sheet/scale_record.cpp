#include "scale_record.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "acad/dbobj.h"
#include "cinputscale.h"
#include "routing/KeldaDlg.h"

namespace kelda {

namespace {

constexpr const char* kDictName = "DUZ_DICT";
constexpr const char* kRecordName = "CHANSHU";

std::string FormatScale(double scale) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", scale);
    return buf;
}

// Opens "DUZ_DICT" for writing, creating and adding it when missing; closes
// the named-object dictionary. Null when the drawing cannot be written.
AcDbDictionary* OpenScaleDictionary() {
    AcDbDictionary* named = nullptr;
    if (acdbHostApplicationServices()->workingDatabase()->getNamedObjectsDictionary(
            named, AcDb::kForWrite) != Acad::eOk)
        return nullptr;
    AcDbDictionary* dict = nullptr;
    AcDbObject* obj = nullptr;
    if (named->getAt(kDictName, obj, AcDb::kForWrite) == Acad::eOk) {
        dict = dynamic_cast<AcDbDictionary*>(obj);
        if (!dict) obj->close();
    } else {
        dict = new AcDbDictionary;
        AcDbObjectId id;
        if (named->setAt(kDictName, dict, id) != Acad::eOk) {
            delete dict;
            dict = nullptr;
        }
    }
    named->close();
    return dict;
}

void SetRecordText(AcDbXrecord* record, double scale) {
    resbuf* list = acutBuildList({{1, FormatScale(scale)}});
    record->setFromRbChain(*list);
    acutRelRb(list);
}

}  // namespace

double AskScale() {
    CInputScale dialog(CWnd::FromHandle(adsw_acadMainWnd()));
    dialog.DoModal();
    return static_cast<double>(dialog.m_scale);
}

bool ReadScaleFromDrawing(double& scale, bool& found) {
    found = false;
    AcDbDictionary* named = nullptr;
    if (acdbHostApplicationServices()->workingDatabase()->getNamedObjectsDictionary(
            named, AcDb::kForRead) != Acad::eOk)
        return false;
    AcDbObject* dictObj = nullptr;
    const Acad::ErrorStatus es = named->getAt(kDictName, dictObj, AcDb::kForRead);
    named->close();
    if (es != Acad::eOk) return true;
    auto* dict = dynamic_cast<AcDbDictionary*>(dictObj);
    AcDbObject* recObj = nullptr;
    if (dict) dict->getAt(kRecordName, recObj, AcDb::kForRead);
    dictObj->close();
    auto* record = dynamic_cast<AcDbXrecord*>(recObj);
    if (!record) {
        if (recObj) recObj->close();
        return true;
    }
    resbuf* list = nullptr;
    record->rbChain(&list);
    record->close();
    // The last text item holds N. One that does not read as a positive
    // finite number ("inf", "0", "abc", none at all) is no scale: the record
    // counts as absent, so the user is asked and the record rewritten.
    const std::string* text = nullptr;
    for (resbuf* rb = list; rb; rb = rb->rbnext)
        if (rb->restype == 1) text = &rb->resval.rstring;
    if (text) {
        const double value = std::strtod(text->c_str(), nullptr);
        if (std::isfinite(value) && value > 0) {
            scale = value;
            found = true;
        }
    }
    acutRelRb(list);
    return true;
}

namespace {

// Adds a new "CHANSHU" xrecord to the open scale dictionary; null when it
// cannot be added (the new object is then deleted).
AcDbXrecord* AddScaleRecord(AcDbDictionary* dict) {
    auto* record = new AcDbXrecord;
    AcDbObjectId id;
    if (dict->setAt(kRecordName, record, id) != Acad::eOk) {
        delete record;
        return nullptr;
    }
    return record;
}

}  // namespace

bool SaveScaleToDrawing(double scale) {
    AcDbDictionary* dict = OpenScaleDictionary();
    if (!dict) return false;
    AcDbXrecord* record = AddScaleRecord(dict);
    dict->close();
    if (!record) return false;
    SetRecordText(record, scale);
    record->close();
    return true;
}

bool ReplaceScaleInDrawing(double scale) {
    AcDbDictionary* dict = OpenScaleDictionary();
    if (!dict) return false;
    AcDbXrecord* record = nullptr;
    AcDbObject* recObj = nullptr;
    if (dict->getAt(kRecordName, recObj, AcDb::kForWrite) == Acad::eOk) {
        record = dynamic_cast<AcDbXrecord*>(recObj);
        if (!record) {
            recObj->close();
            dict->close();
            return false;
        }
    } else {
        record = AddScaleRecord(dict);
    }
    dict->close();
    if (!record) return false;
    SetRecordText(record, scale);
    record->close();
    return true;
}

}  // namespace kelda

bool CKeldaDlg::ReadScaleRecord() {
    double value = m_scale;
    bool found = false;
    if (!kelda::ReadScaleFromDrawing(value, found)) return false;
    if (!found) {
        m_scale = kelda::AskScale();
        return SaveScaleRecord();
    }
    m_scale = value;
    return true;
}

bool CKeldaDlg::SaveScaleRecord() { return kelda::SaveScaleToDrawing(m_scale); }

bool CKeldaDlg::SetScaleFromUser() {
    m_scale = kelda::AskScale();
    return kelda::ReplaceScaleInDrawing(m_scale);
}
