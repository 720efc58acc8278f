#pragma once

// A form (a page or a sheet) that holds what the user entered and has not saved.
// Quitting asks once before it drops such input: save it, discard it, or stay.
class UnsavedInput
{
public:
    virtual ~UnsavedInput() = default;

    virtual bool hasUnsavedInput() const = 0;
    // Whether saveUnsavedInput() can keep the input (the form has a Save to press).
    virtual bool canSaveUnsavedInput() const { return true; }
    // Saves the input as the form's own Save does; false when that Save refused it
    // (the form then shows why and stays open).
    virtual bool saveUnsavedInput() = 0;
};

// A page or a sheet that writes what the user entered a moment after the last change
// (notes saved once typing pauses). Quitting writes it at once, whatever the answer
// to the question about other input.
class PendingWrite
{
public:
    virtual ~PendingWrite() = default;

    virtual void writePendingNow() = 0;
};
