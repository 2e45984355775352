// What every model request's transport adds for the person waiting on it:
//   - a call that sends nothing (no answer head, then no further body bytes)
//     for the time limit is stopped with a plain explanation, so a silent
//     server can never keep "Processing..." on screen for ever;
//   - a request that never reached the server ("fetch failed", "Load failed",
//     the host's "error sending request: …") is reported as
//     "Could not reach <provider> at <address>" instead of the network layer's text.
// An abort by the caller (Stop) passes through untouched.
import { HostError } from "../../host/invoke";
import type { FetchFunction } from "./transport";

export const MODEL_TIMEOUT_SETTING = "GRIDWREN_MODEL_TIMEOUT_SECONDS";

/** The model sent nothing for the whole time limit. */
export class ModelTimeoutError extends Error {
  constructor(providerName: string, seconds: number) {
    const unit = seconds === 1 ? "second" : "seconds";
    super(`No answer from ${providerName} for ${seconds} ${unit}; the request was stopped (setting ${MODEL_TIMEOUT_SETTING})`);
    this.name = "ModelTimeoutError";
  }
}

/** The request could not be sent: nothing listens there, the name does not resolve, the host refused to connect. */
export class ModelUnreachableError extends Error {
  constructor(providerName: string, address: string) {
    super(`Could not reach ${providerName} at ${address}`);
    this.name = "ModelUnreachableError";
  }
}

export interface GuardOptions {
  /** The provider's name as the user knows it ("Google Gemini", "Ollama"). */
  providerName: string;
  /** Read at each request, so a changed setting applies to the next call. */
  timeoutSeconds(): number;
}

function addressOf(input: RequestInfo | URL): string {
  const text = input instanceof Request ? input.url : String(input);
  try {
    return new URL(text).origin;
  } catch {
    return text;
  }
}

// The web view's fetch fails with a TypeError only when no answer could be had; the host says
// "error sending request: …" for that, and other things (an address it does not admit) otherwise.
const isConnectionFailure = (error: unknown) =>
  error instanceof TypeError || (error instanceof HostError && error.message.startsWith("error sending request"));

export function guardedFetch(send: FetchFunction, options: GuardOptions): FetchFunction {
  return async (input, init = {}) => {
    const outer = init.signal ?? undefined;
    if (outer?.aborted) throw outer.reason;
    const seconds = options.timeoutSeconds();
    const inner = new AbortController();
    let timedOut: ModelTimeoutError | null = null;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const forwardAbort = () => inner.abort(outer?.reason);
    outer?.addEventListener("abort", forwardAbort, { once: true });
    const arm = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        timedOut = new ModelTimeoutError(options.providerName, seconds);
        inner.abort(timedOut);
      }, seconds * 1000);
    };
    const disarm = () => {
      clearTimeout(timer);
      outer?.removeEventListener("abort", forwardAbort);
    };

    arm();
    let response: Response;
    try {
      response = await send(input, { ...init, signal: inner.signal });
    } catch (error) {
      disarm();
      if (timedOut) throw timedOut;
      if (outer?.aborted || !isConnectionFailure(error)) throw error;
      const failure = new ModelUnreachableError(options.providerName, addressOf(input));
      console.error(`${failure.message}:`, error instanceof Error ? error.message : error);
      throw failure;
    }
    if (!response.body) {
      disarm();
      return response;
    }

    // Every chunk of the answer restarts the clock: a long answer that keeps coming is never cut.
    const reader = response.body.getReader();
    const body = new ReadableStream<Uint8Array>({
      async pull(controller) {
        try {
          const { done, value } = await reader.read();
          if (done) {
            disarm();
            controller.close();
            return;
          }
          arm();
          controller.enqueue(value);
        } catch (error) {
          disarm();
          controller.error(timedOut ?? error);
        }
      },
      cancel(reason) {
        disarm();
        return reader.cancel(reason);
      },
    });
    return new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers });
  };
}
