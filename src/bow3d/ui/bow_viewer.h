#pragma once

#include "bow3d/bow_types.h"
#include "theme/color_scheme.h"

#include <QWidget>

#include <functional>
#include <optional>

struct BowProfile;
class MeshViewer;

// A bow's 3D panel: the cached mesh of its spec in its part colours, starting turned
// by a yaw of 0.75 and a pitch of 0.18.
class BowViewer : public QWidget
{
    Q_OBJECT
public:
    static constexpr double initialYaw = 0.75;
    static constexpr double initialPitch = 0.18;

    BowViewer(const BowSpec &spec, const ColorScheme &scheme, QWidget *parent = nullptr);
    BowViewer(const BowProfile &bow, const ColorScheme &scheme, QWidget *parent = nullptr);

    // A new spec or scheme keeps the current view.
    void setSpec(const BowSpec &spec);
    void setScheme(const ColorScheme &scheme);
    void setPanelHeight(int height);
    void setOnPartTap(std::function<void(Part)> onPartTap);
    void setSelectedPart(std::optional<Part> part);
    void setFullscreen(bool fullscreen);

    const BowSpec &spec() const { return _spec; }
    MeshViewer *meshViewer() const { return _viewer; }

private:
    void rebuild();

    BowSpec _spec;
    ColorScheme _scheme;
    MeshViewer *_viewer = nullptr;
};
