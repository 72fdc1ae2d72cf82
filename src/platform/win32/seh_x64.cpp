// The x86-64 frame of the continuable-raise guard (see platform/win32/seh.h).
#if defined(__x86_64__) && !defined(_MSC_VER)

#include "platform/seh.h"

// vesk_seh_guarded_call(body, body_context, filter, filter_context): rcx, rdx, r8, r9.
// The frame is 56 bytes below the return address (which keeps rsp 16-byte aligned at the call):
// 32 bytes of home space for the callee, then the filter at +32 and its context at +40. With no
// frame register the establisher frame is rsp after the prologue, so the handler finds them at
// the same offsets. The nop keeps the return address out of the epilogue, where the unwinder
// would not consider the handler.
__asm__(
    "  .text\n"
    "  .globl vesk_seh_guarded_call\n"
    "  .def vesk_seh_guarded_call; .scl 2; .type 32; .endef\n"
    "  .seh_proc vesk_seh_guarded_call\n"
    "vesk_seh_guarded_call:\n"
    "  subq $56, %rsp\n"
    "  .seh_stackalloc 56\n"
    "  .seh_endprologue\n"
    "  movq %r8, 32(%rsp)\n"
    "  movq %r9, 40(%rsp)\n"
    "  movq %rcx, %rax\n"
    "  movq %rdx, %rcx\n"
    "  call *%rax\n"
    "  nop\n"
    "  addq $56, %rsp\n"
    "  ret\n"
    "  .seh_handler vesk_seh_frame_handler, @except\n"
    "  .seh_endproc\n");

namespace vesk {
namespace platform {
namespace seh_detail {

namespace {

struct GuardFrame {
  void* home[4];
  SehFilter filter;
  void* context;
};

}  // namespace

// Registered for the dispatch pass only (@except), so unwinds never reach it.
EXCEPTION_DISPOSITION vesk_seh_frame_handler(EXCEPTION_RECORD* record, void* establisher_frame,
                                             CONTEXT* machine, void*) {
  if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0) {
    return ExceptionContinueSearch;
  }
  const auto* frame = static_cast<const GuardFrame*>(establisher_frame);
  EXCEPTION_POINTERS pointers = {record, machine};
  return Filter(frame->filter, frame->context, &pointers) == EXCEPTION_CONTINUE_EXECUTION
             ? ExceptionContinueExecution
             : ExceptionContinueSearch;
}

}  // namespace seh_detail
}  // namespace platform
}  // namespace vesk

#endif
