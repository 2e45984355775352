// A fetch() that sends through the host's HTTP facility (http.fetch and friends)
// instead of the web view's network stack: for addresses that do not admit the
// app's own origin, and for the maker's service, which the host's allow-list names.
// The answer's body streams back chunk by chunk; an abort signal cancels the transfer.
import { HostError, invoke } from "./bridge";

interface FetchHead {
  rid: number;
  status: number;
  statusText: string;
  headers: [string, string][];
  url: string;
}

export function base64FromBytes(bytes: Uint8Array): string {
  let binary = "";
  const step = 0x8000; // String.fromCharCode takes its arguments on the stack
  for (let i = 0; i < bytes.length; i += step) binary += String.fromCharCode(...bytes.subarray(i, i + step));
  return btoa(binary);
}

export function bytesFromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function bodyBytes(body: BodyInit | null | undefined): Promise<Uint8Array | undefined> {
  if (body === null || body === undefined) return undefined;
  if (typeof body === "string") return new TextEncoder().encode(body);
  if (body instanceof Uint8Array) return body;
  if (body instanceof ArrayBuffer) return new Uint8Array(body);
  if (ArrayBuffer.isView(body)) return new Uint8Array(body.buffer, body.byteOffset, body.byteLength);
  if (typeof Blob !== "undefined" && body instanceof Blob) return new Uint8Array(await body.arrayBuffer());
  if (body instanceof URLSearchParams) return new TextEncoder().encode(body.toString());
  throw new TypeError("hostFetch: this kind of request body is not supported");
}

function abortError(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("The operation was aborted.", "AbortError");
}

function untilAborted<T>(promise: Promise<T>, signal: AbortSignal, onLate: (value: T) => void): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const onAbort = () => {
      reject(abortError(signal));
      promise.then(onLate, () => undefined);
    };
    signal.addEventListener("abort", onAbort, { once: true });
    promise.then(
      (value) => {
        signal.removeEventListener("abort", onAbort);
        resolve(value);
      },
      (error) => {
        signal.removeEventListener("abort", onAbort);
        reject(error);
      },
    );
  });
}

const NULL_BODY_STATUS = new Set([101, 103, 204, 205, 304]);

/** fetch() through the host. Rejects with the host's error text (a HostError) when the request cannot be made. */
export async function hostFetch(input: RequestInfo | URL, init: RequestInit = {}): Promise<Response> {
  const request = typeof Request !== "undefined" && input instanceof Request ? input : null;
  const url = request ? request.url : String(input);
  const method = (init.method ?? request?.method ?? "GET").toUpperCase();
  const headers = new Headers(init.headers ?? request?.headers);
  const body = init.body !== undefined ? await bodyBytes(init.body) : request && request.body ? new Uint8Array(await request.arrayBuffer()) : undefined;
  const signal = init.signal ?? request?.signal ?? undefined;
  if (signal?.aborted) throw abortError(signal);

  const sent = invoke<FetchHead>("http.fetch", {
    url,
    method,
    headers: [...headers.entries()],
    ...(body !== undefined ? { body: base64FromBytes(body) } : {}),
  });
  const cancelRid = (rid: number): Promise<void> =>
    invoke("http.fetch_cancel", { rid }).then(
      () => undefined,
      () => undefined,
    );
  // The host answers only once the headers are in, which for a model call can be
  // minutes: an abort must not wait for that. A late answer is then cancelled.
  const head = signal ? await untilAborted(sent, signal, (late) => void cancelRid(late.rid)) : await sent;
  const cancel = () => cancelRid(head.rid);
  if (signal?.aborted) {
    void cancel();
    throw abortError(signal);
  }

  let finished = false;
  const onAbort = () => {
    if (!finished) void cancel();
  };
  signal?.addEventListener("abort", onAbort, { once: true });
  const done = () => {
    finished = true;
    signal?.removeEventListener("abort", onAbort);
  };

  const stream = new ReadableStream<Uint8Array>({
    async pull(controller) {
      try {
        if (signal?.aborted) throw abortError(signal);
        const chunk = await invoke<string | null>("http.fetch_read_body", { rid: head.rid });
        if (signal?.aborted) throw abortError(signal);
        if (chunk === null) {
          done();
          controller.close();
          return;
        }
        controller.enqueue(bytesFromBase64(chunk));
      } catch (e) {
        done();
        controller.error(signal?.aborted ? abortError(signal) : e instanceof HostError ? new TypeError(e.message) : e);
      }
    },
    cancel() {
      done();
      return cancel();
    },
  });

  const responseHeaders = new Headers();
  for (const [name, value] of head.headers) responseHeaders.append(name, value);
  const nullBody = NULL_BODY_STATUS.has(head.status) || method === "HEAD";
  if (nullBody) {
    void stream.cancel();
  }
  const response = new Response(nullBody ? null : stream, { status: head.status, statusText: head.statusText, headers: responseHeaders });
  Object.defineProperty(response, "url", { value: head.url || url });
  return response;
}
