#!/usr/bin/python3
"""Writes the small ONNX models the pose tests run in place of the real pose model.

pose_test.onnx has the real model's contract: input "input" [1,3,256,192], outputs
"simcc_x" [1,17,384] and "simcc_y" [1,17,512]. Each output is a slice of the flattened
input (the R plane for x, the B plane for y) plus 10.0 at planted bins, so a test can
predict every keypoint. Joint 16's x row has two equal planted bins (10 and 40).
one_output.onnx answers "simcc_x" only; wrong_input.onnx names its input "images".
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

JOINTS = 17
X_BINS = 384
Y_BINS = 512


def planted_bins():
    """(ix, iy) per joint; the tests read the same table."""
    return [(200 + 4 * k, 300 + 6 * k) for k in range(JOINTS)]


def plane_slice(prefix, channel, bins, nodes, inits):
    inits += [
        numpy_helper.from_array(np.array(channel, dtype=np.int64), prefix + "_channel"),
        numpy_helper.from_array(np.array([1, 256 * 192], dtype=np.int64), prefix + "_flat"),
        numpy_helper.from_array(np.array([0], dtype=np.int64), prefix + "_start"),
        numpy_helper.from_array(np.array([JOINTS * bins], dtype=np.int64), prefix + "_end"),
        numpy_helper.from_array(np.array([1], dtype=np.int64), prefix + "_axis"),
        numpy_helper.from_array(np.array([1, JOINTS, bins], dtype=np.int64), prefix + "_rows"),
    ]
    nodes += [
        helper.make_node("Gather", ["input_any", prefix + "_channel"], [prefix + "_plane"], axis=1),
        helper.make_node("Reshape", [prefix + "_plane", prefix + "_flat"], [prefix + "_flat_plane"]),
        helper.make_node("Slice", [prefix + "_flat_plane", prefix + "_start", prefix + "_end", prefix + "_axis"],
                         [prefix + "_slice"]),
        helper.make_node("Reshape", [prefix + "_slice", prefix + "_rows"], [prefix + "_base"]),
    ]
    return prefix + "_base"


def build(input_name, outputs):
    nodes, inits = [], []
    nodes.append(helper.make_node("Identity", [input_name], ["input_any"]))
    plants_x = np.zeros((1, JOINTS, X_BINS), dtype=np.float32)
    plants_y = np.zeros((1, JOINTS, Y_BINS), dtype=np.float32)
    for k, (ix, iy) in enumerate(planted_bins()):
        plants_x[0, k, ix] = 10.0
        plants_y[0, k, iy] = 10.0
    plants_x[0, JOINTS - 1, :] = 0.0
    plants_x[0, JOINTS - 1, 10] = 10.0
    plants_x[0, JOINTS - 1, 40] = 10.0
    inits.append(numpy_helper.from_array(plants_x, "plants_x"))
    graph_outputs = []
    x_base = plane_slice("x", 0, X_BINS, nodes, inits)
    nodes.append(helper.make_node("Add", [x_base, "plants_x"], ["simcc_x"]))
    graph_outputs.append(helper.make_tensor_value_info("simcc_x", TensorProto.FLOAT, [1, JOINTS, X_BINS]))
    if outputs == 2:
        inits.append(numpy_helper.from_array(plants_y, "plants_y"))
        y_base = plane_slice("y", 2, Y_BINS, nodes, inits)
        nodes.append(helper.make_node("Add", [y_base, "plants_y"], ["simcc_y"]))
        graph_outputs.append(helper.make_tensor_value_info("simcc_y", TensorProto.FLOAT, [1, JOINTS, Y_BINS]))
    graph = helper.make_graph(nodes, "pose_test",
                              [helper.make_tensor_value_info(input_name, TensorProto.FLOAT, [1, 3, 256, 192])],
                              graph_outputs, inits)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)], producer_name="quivora-tests")
    model.ir_version = 7
    onnx.checker.check_model(model)
    return model


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, input_name, outputs in (("pose_test.onnx", "input", 2), ("one_output.onnx", "input", 1),
                                      ("wrong_input.onnx", "images", 2)):
        onnx.save(build(input_name, outputs), os.path.join(out, name))


if __name__ == "__main__":
    main()
