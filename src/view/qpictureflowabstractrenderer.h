#pragma once

// Draws a cover flow onto its widget.
class QPictureFlowAbstractRenderer
{
public:
    virtual ~QPictureFlowAbstractRenderer() = default;
    virtual void prepareBuffers() = 0;
    virtual void paintWidget() = 0;
};
