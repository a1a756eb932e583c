#pragma once
// The Windows build's suites run under Wine 8, whose WinHTTP does otherwise than Windows' in the
// places listed here; the Linux stand-in does what Windows does. A test states Windows' outcome
// and takes Wine's only where WineDiffers() names the difference: this list is what is known of
// Wine, never a promise of the program's.

namespace brisel::testing {

#ifdef _WIN32
inline constexpr bool kWineTransport = true;
#else
inline constexpr bool kWineTransport = false;
#endif

enum class WineDifference {
  // A request closed at the key-pin check has sent its head already (its body, held back until
  // the key matched, never goes); Windows sends nothing.
  kHeadSentBeforeThePinCheck,
  // The wait for the response head runs without the receive time-out.
  kNoTimeOutForTheHead,
  // The response's header block ends after the first value that is not ASCII.
  kHeadEndsAtANonAsciiValue,
  // Header blocks of any size are taken, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE too (Windows
  // refuses those over 64 KB by default); a line longer than 1459 bytes keeps only those.
  kHeadOfAnySize,
  // Half a header block, the connection cut, is taken for the whole block (and then -1 bytes
  // are reported ready).
  kHalfHeadTakenWhole,
  // A chunk is handed out only once the next chunk's size line is in: a reset between chunks
  // loses the last one.
  kResetLosesTheLastChunk,
  // The GET that follows a POST's 301 or 302 still carries the POST's Content-Length, without a
  // body; Windows drops the line.
  kRedirectedGetKeepsTheLength,
  // A redirect from https to http fails the request; Windows returns the redirect.
  kHttpsToHttpRedirectFails,
  // The proxy name "http=host:port" is taken for a host name, and https is not tunnelled
  // through a proxy.
  kNoProxyByScheme,
  // The response head is read inside the send: a call waiting for the head is cancelled there.
  kHeadReadInTheSend,
  // A redirect's body is read without limit; Windows gives up after 1 MB.
  kRedirectBodyWithoutLimit,
  // A POST's 302 to an absolute address is not followed: the 302's empty body is the reply.
  kAbsoluteRedirectOfAPostNotFollowed,
};

// Whether the transport under test has the difference: every one holds for Wine's WinHTTP.
constexpr bool WineDiffers(WineDifference) { return kWineTransport; }

}  // namespace brisel::testing
