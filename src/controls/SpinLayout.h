// Where the spin field puts its caption, entry and arrows, and the size it takes around them: a
// pure function of the arrangement, the margin and the parts' sizes.
#pragma once

#include <QPoint>
#include <QSize>
#include <optional>

struct SpinParts {
    QPoint caption, entry, arrows;
    QSize field;
};

// dispoLeg: 0 caption above, 1 one row caption-entry-arrows, 2 one row arrows-entry-caption,
// 3 caption below; any other leaves everything as given. dispoArrow (arrangements 0 and 3): 0
// arrows right of the entry, 1 left of it; any other leaves the lefts and the width as given.
// current holds the places and size before the layout.
SpinParts LayOutSpin(int dispoLeg, int dispoArrow, int margin, QSize caption, QSize entry,
                     QSize arrows, const SpinParts& current);
