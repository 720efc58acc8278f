/*
 * Wraps a MeshViewer and feeds it the mesh and part colours built from a bow spec and a colour
 * scheme. The constructor and rebuild derive both from _spec and _scheme, so those members must be
 * set before either is used. The other setters pass straight through to the viewer.
 */
#include "bow3d/ui/bow_viewer.h"

#include "bow3d/bow_colors.h"
#include "bow3d/bow_mesh_builder.h"
#include "bow3d/ui/mesh_viewer.h"
#include "data/models/bow_profile.h"

#include <QVBoxLayout>

BowViewer::BowViewer(const BowSpec &spec, const ColorScheme &scheme, QWidget *parent)
    : QWidget(parent), _spec(spec), _scheme(scheme)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::shared_ptr<const BowMesh> mesh = buildBowMesh(_spec);
    _viewer = new MeshViewer(mesh->tris, mesh->segments, std::make_shared<const PartColors>(bowColors(_scheme, _spec)),
                             _spec.ataIn, _scheme, this);
    _viewer->setInitialView(initialYaw, initialPitch);
    layout->addWidget(_viewer);
}

BowViewer::BowViewer(const BowProfile &bow, const ColorScheme &scheme, QWidget *parent)
    : BowViewer(BowSpec::fromProfile(bow), scheme, parent)
{
}

// setMesh leaves yaw, pitch and zoom alone, which is how a new spec keeps the view.
void BowViewer::rebuild()
{
    const std::shared_ptr<const BowMesh> mesh = buildBowMesh(_spec);
    _viewer->setMesh(mesh->tris, mesh->segments, std::make_shared<const PartColors>(bowColors(_scheme, _spec)),
                     _spec.ataIn);
}

void BowViewer::setSpec(const BowSpec &spec)
{
    _spec = spec;
    rebuild();
}

void BowViewer::setScheme(const ColorScheme &scheme)
{
    _scheme = scheme;
    // This recolours the frame and buttons; the part colours also depend on the scheme and need
    // the rebuild.
    _viewer->setScheme(scheme);
    rebuild();
}

void BowViewer::setPanelHeight(int height)
{
    _viewer->setPanelHeight(height);
}

void BowViewer::setOnPartTap(std::function<void(Part)> onPartTap)
{
    _viewer->setOnPartTap(std::move(onPartTap));
}

void BowViewer::setSelectedPart(std::optional<Part> part)
{
    _viewer->setSelectedPart(part);
}

void BowViewer::setFullscreen(bool fullscreen)
{
    _viewer->setFullscreen(fullscreen);
}
