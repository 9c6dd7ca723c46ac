#pragma once
// What the masking-alarm and motion pages open: the arming-time dialog under
// a name of its own.
#include "plugins/rtvideo/pages/CBFTimeDlg.h"

class CSetBFTimeDlg : public CBFTimeDlg {
public:
    using CBFTimeDlg::CBFTimeDlg;
};
