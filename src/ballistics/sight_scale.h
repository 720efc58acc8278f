#pragma once

// The numbering of a sight's own scale: the number it reads moves `markPitch`
// marks per inch of travel, each mark divided into `markDivisions` steps and
// written as decimals or in click notation (3.07 = 3 marks and 7 clicks).
struct SightScale
{
    double markPitch = 0;
    int markDivisions = 10;
    bool clickNotation = false;

    bool valid() const;
    // Digits after the point a click count needs: the width of (divisions - 1), at least 1.
    int _clickDigits() const;

    double toDecimal(double sightNumber) const;
    double decimalToClick(double decimal) const;
    double clickToDecimal(double click) const;
    // The sight number for a travel in inches from the zero reading; NaN when not valid.
    double markAfter(double zeroReading, double travelIn) const;

    // value rounded to a multiple of step, halves away from zero; NaN unless
    // value is finite and step above 0.
    static double roundTo(double value, double step);
};
