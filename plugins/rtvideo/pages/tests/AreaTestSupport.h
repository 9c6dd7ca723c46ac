#pragma once
// What the detection-area tests share: a record's areas as the simulator
// stores them, the rectangles a set request carried, and an area drawn over
// the editor with the mouse as the operator draws it, and a preview context
// that borrows the test's CMS channel, device and texts.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <string>
#include <vector>

#include "controls/CAlphaWndCluster.h"
#include "device/config/ConfigRecords.h"
#include "pages/tests/PageTestSupport.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/cms/SimElement.h"

// The areas element `name` of a stored record.
inline cmssim::SimElement AreaFields(const char* name, const std::vector<AreaRect>& rects) {
    cmssim::SimElement area(name);
    for (const AreaRect& r : rects) {
        cmssim::SimElement& rect = area.Add("rect");
        rect.Add("left", r.left);
        rect.Add("top", r.top);
        rect.Add("right", r.right);
        rect.Add("bottom", r.bottom);
    }
    return area;
}

// The rectangles (left, top, right, bottom) of the areas element `name` of a request's fields.
inline std::vector<std::vector<int>> SentRects(const cmssim::SimElement& fields, const char* name) {
    std::vector<std::vector<int>> rects;
    if (const cmssim::SimElement* area = fields.Child(name))
        for (const cmssim::SimElement& rect : area->Children())
            rects.push_back({std::stoi(rect.ChildText("left").value_or("-1")),
                             std::stoi(rect.ChildText("top").value_or("-1")),
                             std::stoi(rect.ChildText("right").value_or("-1")),
                             std::stoi(rect.ChildText("bottom").value_or("-1"))});
    return rects;
}

// Presses at `from`, moves in four steps with the button held and releases at `to`.
inline void DragOverEditor(CAlphaWndCluster* editor, QPoint from, QPoint to) {
    QTest::mousePress(editor, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i) {
        const QPoint at = from + (to - from) * i / 4;
        // QTest's move carries no held button.
        QMouseEvent move(QEvent::MouseMove, at, editor->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor, &move);
    }
    QTest::mouseRelease(editor, Qt::LeftButton, Qt::NoModifier, to);
    DispatchPending();
}

// Points `borrower` at the CMS channel, device and texts of `owner`, which
// keeps and releases them: `borrower` lets go of them in ReturnContext.
inline void BorrowContext(SimPageContext& borrower, const SimPageContext& owner) {
    borrower.m_channel = owner.m_channel;
    borrower.m_device = owner.m_device;
    borrower.m_language = owner.m_language;
}
inline void ReturnContext(SimPageContext& borrower) {
    borrower.m_channel = nullptr;
    borrower.m_device = nullptr;
    borrower.m_language = nullptr;
}
