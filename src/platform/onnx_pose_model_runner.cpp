/*
 * Loads a model file into an ONNX Runtime session and runs it on float input. openOnnxPoseModel
 * reads the file and builds the runner, whose constructor checks for the input name and collects
 * the output names; run then requests those outputs and copies them out. The runtime's exceptions
 * leave as PoseModelError, of kind invalid while opening and runFailed while running.
 */
#include "platform/pose_model_runner.h"

#include <onnxruntime_cxx_api.h>

#include <QFile>

#include <array>

namespace {

// One runtime environment for the process, made on first use.
Ort::Env &environment()
{
    static Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "quivora");
    return env;
}

class OnnxPoseModelRunner final : public PoseModelRunner
{
public:
    explicit OnnxPoseModelRunner(const QByteArray &modelBytes)
        : m_session(environment(), modelBytes.constData(), std::size_t(modelBytes.size()), Ort::SessionOptions{})
    {
        Ort::AllocatorWithDefaultOptions allocator;
        bool hasInput = false;
        for (std::size_t i = 0; i < m_session.GetInputCount(); ++i)
            hasInput = hasInput || std::string(m_session.GetInputNameAllocated(i, allocator).get()) == "input";
        if (!hasInput)
            throw PoseModelError(PoseModelError::Kind::invalid, "The model has no input named \"input\".");
        // Copied into strings, since the name the runtime allocates is freed at the end of the
        // statement.
        for (std::size_t i = 0; i < m_session.GetOutputCount(); ++i)
            m_outputNames.emplace_back(m_session.GetOutputNameAllocated(i, allocator).get());
    }

    std::vector<PoseModelOutput> run(const std::vector<float> &input) const override
    {
        // Fixes the input at 1 * 3 * 256 * 192 = 147456 floats; a shorter vector makes
        // CreateTensor throw, which ends as runFailed.
        static constexpr std::array<std::int64_t, 4> kShape{1, 3, 256, 192};
        try {
            const Ort::MemoryInfo memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
            // The runtime only reads its inputs; the tensor merely views our buffer.
            Ort::Value tensor = Ort::Value::CreateTensor<float>(memory, const_cast<float *>(input.data()), input.size(),
                                                                kShape.data(), kShape.size());
            const char *inputName = "input";
            // These pointers borrow from m_outputNames, which does not change after construction,
            // so they stay valid through Run.
            std::vector<const char *> outputNames;
            for (const std::string &name : m_outputNames)
                outputNames.push_back(name.c_str());
            std::vector<Ort::Value> results =
                m_session.Run(Ort::RunOptions{nullptr}, &inputName, &tensor, 1,
                              outputNames.data(), outputNames.size());
            std::vector<PoseModelOutput> outputs;
            for (Ort::Value &value : results) {
                const Ort::TensorTypeAndShapeInfo info = value.GetTensorTypeAndShapeInfo();
                // GetTensorData does not convert, it only views the raw buffer as floats, so
                // another element type has to be turned away first.
                if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
                    throw PoseModelError(PoseModelError::Kind::runFailed, "A model output is not 32-bit floats.");
                const float *data = value.GetTensorData<float>();
                // Copied because the data belongs to results, which is destroyed when run returns.
                // The element count is the product of the shape: 1, 4, 8 gives 32 floats.
                outputs.push_back({info.GetShape(), std::vector<float>(data, data + info.GetElementCount())});
            }
            return outputs;
        } catch (const Ort::Exception &e) {
            throw PoseModelError(PoseModelError::Kind::runFailed, e.what());
        }
    }

private:
    // Running a session is safe from several threads; the API merely is not const.
    mutable Ort::Session m_session;
    std::vector<std::string> m_outputNames;
};

} // namespace

std::unique_ptr<PoseModelRunner> openOnnxPoseModel(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PoseModelError(PoseModelError::Kind::invalid, "The model file cannot be read.");
    const QByteArray bytes = file.readAll();
    try {
        // A file that is not a model still opens and reads normally; it is the session's
        // construction here that rejects it.
        return std::make_unique<OnnxPoseModelRunner>(bytes);
    } catch (const Ort::Exception &e) {
        throw PoseModelError(PoseModelError::Kind::invalid, e.what());
    }
}

QString onnxRuntimeVersion()
{
    return QString::fromStdString(Ort::GetVersionString());
}
