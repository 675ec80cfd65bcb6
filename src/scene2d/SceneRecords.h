#pragma once
// Registration of the 2D scene's description records with the serializer's registry (with the story records they
// build on). Idempotent; call it before reading scene data.
//
// Stored names: the namespace "Plotwave.Player.Scene2D", then the node kind and "+" and the record's name, as in
// "Plotwave.Player.Scene2D.TransformNode+Description" and "Plotwave.Player.Scene2D.SequenceNode+Frame". Story
// files written by our tools use the same names.

namespace plotwave::scene2d {

void RegisterSceneRecords();

}  // namespace plotwave::scene2d
