#pragma once
// Maps C++ types to their registered names, so a behaviour added from code
// (addComponent<T>) carries the same type name as one loaded from content.

#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace engine {

struct TypeInfo;

class Behaviour;

class TypeDirectory {
 public:
  /// Calls a registered operation (no argument) by name; installed by the registry.
  using OperationCaller = bool (*)(Behaviour&, std::string_view);
  static OperationCaller& operationCaller() {
    static OperationCaller caller = nullptr;
    return caller;
  }

  struct Entry {
    const TypeInfo* info = nullptr;
    std::string_view name;
  };
  static void add(std::type_index type, const TypeInfo* info, std::string_view name) {
    map()[type] = {info, name};
  }
  static const Entry* find(std::type_index type) {
    auto it = map().find(type);
    return it == map().end() ? nullptr : &it->second;
  }

 private:
  static std::unordered_map<std::type_index, Entry>& map() {
    static std::unordered_map<std::type_index, Entry> m;
    return m;
  }
};

}  // namespace engine
