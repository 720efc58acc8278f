#pragma once

#include <QString>

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

// Typed lookup of the long-lived services, filled once at start-up in the documented
// order and handed to every screen. Services added with `add` are owned by the
// registry and destroyed in reverse order of adding; `addExternal` registers an
// object that lives elsewhere (a process-wide instance).
class ServiceRegistry
{
public:
    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;
    ~ServiceRegistry()
    {
        while (!_owned.empty())
            _owned.pop_back();
    }

    template<class T>
    T &add(std::unique_ptr<T> service)
    {
        T &ref = *service;
        put(typeid(T), &ref);
        _owned.push_back(std::make_unique<Holder<T>>(std::move(service)));
        return ref;
    }

    template<class T>
    T &addExternal(T &service)
    {
        put(typeid(T), &service);
        return service;
    }

    template<class T>
    T *find() const
    {
        const auto it = _entries.find(std::type_index(typeid(T)));
        return it == _entries.end() ? nullptr : static_cast<T *>(it->second);
    }

    template<class T>
    T &get() const
    {
        if (T *service = find<T>())
            return *service;
        throw std::logic_error(std::string("Service not registered: ") + typeid(T).name());
    }

    template<class T>
    bool has() const { return find<T>() != nullptr; }

    std::size_t size() const { return _entries.size(); }
    // Types in order of registration (for diagnostics and tests of the start-up order).
    const std::vector<std::type_index> &order() const { return _order; }

private:
    struct HolderBase
    {
        virtual ~HolderBase() = default;
    };
    template<class T>
    struct Holder : HolderBase
    {
        explicit Holder(std::unique_ptr<T> p) : ptr(std::move(p)) {}
        std::unique_ptr<T> ptr;
    };

    void put(const std::type_info &type, void *service)
    {
        const auto [it, inserted] = _entries.emplace(std::type_index(type), service);
        if (!inserted)
            throw std::logic_error(std::string("Service registered twice: ") + type.name());
        _order.emplace_back(type);
    }

    std::unordered_map<std::type_index, void *> _entries;
    std::vector<std::type_index> _order;
    std::vector<std::unique_ptr<HolderBase>> _owned;
};
