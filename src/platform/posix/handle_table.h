// The handle table of the POSIX kernel layer and the base of every object behind a handle.
//
// A handle names a slot and the slot's generation: generation << 32 | (slot + 1) << 2. A slot's
// state word packs its generation, whether the handle is open and how many operations hold the
// object at this moment. Looking a handle up takes a reference only while the generation matches
// and the handle is open, so a stale, closed or never-valid handle (0 included) is refused
// without touching any object. The object is destroyed when its handle is closed and the last
// reference is dropped; the slot then gets a new generation and is reused.
//
// The table is constant-initialised, grows in chunks allocated on first use and is never
// destroyed, so it needs neither a static constructor nor a destructor.
#pragma once

#include <cstdint>

#include "platform/kernel.h"

namespace vesk {
namespace platform {
namespace posix {

enum class ObjectType : std::uint8_t { kEvent, kSemaphore, kThread };

class ObjectRef;

// An object behind a handle. Destroyed through the table only.
class KernelObject {
 public:
  explicit KernelObject(ObjectType type) : type_(type) {}
  virtual ~KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;

  ObjectType type() const { return type_; }
  // The handle the table gave the object (it may since have been closed).
  HANDLE handle() const { return handle_; }

 private:
  friend HANDLE InsertObject(KernelObject* object, int extra_refs, ObjectRef* refs);
  friend void DropObjectReference(KernelObject* object);

  const ObjectType type_;
  HANDLE handle_ = nullptr;  // set once, before the handle is published
  std::uint32_t slot_ = 0;
};

// One reference to the object of a slot; the object stays alive while the reference is held,
// also when its handle is closed meanwhile. Move-only.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(KernelObject* object, std::uint32_t slot) : object_(object), slot_(slot) {}
  ObjectRef(ObjectRef&& other) noexcept : object_(other.object_), slot_(other.slot_) {
    other.object_ = nullptr;
  }
  ObjectRef& operator=(ObjectRef&& other) noexcept;
  ~ObjectRef() { Reset(); }
  ObjectRef(const ObjectRef&) = delete;
  ObjectRef& operator=(const ObjectRef&) = delete;

  explicit operator bool() const { return object_ != nullptr; }
  KernelObject* get() const { return object_; }
  // Hands the reference over to the caller, who drops it with DropObjectReference.
  KernelObject* Detach() {
    KernelObject* object = object_;
    object_ = nullptr;
    return object;
  }
  // Drops the reference (the object may be destroyed here).
  void Reset();

 private:
  KernelObject* object_ = nullptr;
  std::uint32_t slot_ = 0;
};

// Puts `object` into a free slot with an open handle and `extra_refs` references handed to the
// caller through *refs (an array of extra_refs ObjectRefs; may be null when extra_refs is 0).
// Returns the handle, or 0 when no slot could be had (the object is then destroyed).
HANDLE InsertObject(KernelObject* object, int extra_refs, ObjectRef* refs);

// A reference to the object behind an open handle, or an empty one for anything else.
ObjectRef LookupHandle(HANDLE handle);

// The same, also empty when the object is not of `type`.
ObjectRef LookupHandle(HANDLE handle, ObjectType type);

// Closes an open handle: true once, false for every other value.
bool CloseTableHandle(HANDLE handle);

// Drops a reference that ObjectRef::Detach handed over (the object may be destroyed here).
void DropObjectReference(KernelObject* object);

}  // namespace posix
}  // namespace platform
}  // namespace vesk
