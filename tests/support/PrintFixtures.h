// What print tests share: the page setup their sheets are counted on.
#pragma once

#include "app/App.h"
#include "platform/ModalScript.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace testsupport {

// File > Page Setup confirmed on an upright A5 page; false when another box came.
inline bool ConfirmA5PageSetup() {
    platform::ModalScript script;
    script.expectPageSetup(true, [](QPrinter& p) {
        p.setPageSize(QPageSize(QPageSize::A5));
        p.setPageOrientation(QPageLayout::Portrait);
    });
    App::instance().PrinterSetUp();
    return script.done();
}

} // namespace testsupport
