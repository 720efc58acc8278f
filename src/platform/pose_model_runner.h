#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

// One output tensor of a model run.
struct PoseModelOutput
{
    std::vector<std::int64_t> shape;
    std::vector<float> values;
};

// Runs a pose model on one prepared input of shape [1, 3, 256, 192], fed under the
// name "input". Outputs come in the model's output order. run() may be called from
// several threads at once.
class PoseModelRunner
{
public:
    virtual ~PoseModelRunner() = default;
    virtual std::vector<PoseModelOutput> run(const std::vector<float> &input) const = 0;
};

// A model file that could not be opened as a pose model, or a failed run.
class PoseModelError : public std::runtime_error
{
public:
    enum class Kind { invalid, runFailed };
    PoseModelError(Kind kind, const std::string &what) : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Opens a model file with ONNX Runtime on the CPU. Throws PoseModelError(invalid)
// when the file is not a model or has no input named "input".
std::unique_ptr<PoseModelRunner> openOnnxPoseModel(const QString &path);

// The ONNX Runtime version string, such as "1.30.0".
QString onnxRuntimeVersion();
