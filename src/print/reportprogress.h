// Where a long report tells how far it got, and hears that the user cancelled it.
#pragma once

class ReportProgress
{
public:
    virtual ~ReportProgress() = default;
    virtual void start(int pageCount) = 0;
    // Page `page` (1-based) is drawn; false when the user wants the job dropped.
    virtual bool pageDone(int page) = 0;
    virtual void finish() = 0;
};
