// Editing the layered 1D model of the velocity-analysis window with the
// mouse: a click in the model image selects the node nearest to the clicked
// depth, inserts a boundary there or removes one; a drag moves the selected
// boundary or changes velocities. Picks on the velocity spectrum are made,
// moved and removed here and turned into layers (PickToLayerVelocity). One
// level of undo. The window converts pixels and redraws; this is plain model
// arithmetic on the AnalysisModel globals.
#pragma once
#include "signal/VelocityFile1D.h"

#include <cstdint>

// `ChangeGroupBox`: "change", "insert", "remove".
enum class TModelEditMode : std::int32_t { Change = 0, Insert = 1, Remove = 2 };
// `UpperLowerGroupBox`: which velocity a velocity edit changes.
enum class TVelocityEditPart : std::int32_t { Upper = 0, Lower = 1, AtBoundary = 2, InLayer = 3 };
// `BoundaryVelocity`: "boundary", "velocity", "bou./vel.".
enum class TModelEditType : std::int32_t { Boundary = 0, Velocity = 1, BoundaryAndVelocity = 2 };

inline constexpr const char* kMaxLayersReached = "max. number of layers reached";

struct TModelEditingGlobals {
  TModelEditMode Mode = TModelEditMode::Insert;
  TVelocityEditPart Part = TVelocityEditPart::InLayer;
  TModelEditType Type = TModelEditType::Boundary;
  // The node of the last click (0 = none), highlighted in the model image.
  std::int32_t ActiveModelNode = 0;
  // The model before the last model-image click.
  TVelocityNodes UndoNodeVelocities{}, UndoNodeDepths{};
  std::int32_t UndoNodeCount = 0;
};
inline TModelEditingGlobals ModelEditing;

// The click at model point (depth, velocity) by the edit mode: select,
// insert or remove. False when an insert is refused because the nodes of
// the new boundary and the half-space bottom the model file adds would not
// fit ("max. number of layers reached" is shown; the model is unchanged).
bool InsertModelLayer(double depth, double velocity);
// The drag of the active node to model point (velocity, depth) by the edit
// type and part; false when no node is active.
bool DragModelNodeTo(double velocity, double depth);

// One level of undo: the copy is taken at every model-image mouse down.
void TakeModelUndoCopy();
void UndoModelEdit();

// The pick nearest in time to t among the picks of the model (1-based; 0
// when none): the first of equally near ones.
std::int32_t NearestVelocityPick(double t);
// A click at (time t, velocity v in the displayed unit) into the spectrum:
// the picks of the model are made afresh, the click changes, removes or
// appends one by the edit mode (the first click into a spectrum without
// picks always appends, and the mode becomes insert), and the picks become
// layers again. True when a change started a drag.
bool PickOnSpectrum(double t, double v);
// A drag of the pick nearest in time to (t, v).
void DragPickOnSpectrum(double t, double v);
