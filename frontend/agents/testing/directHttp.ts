// In tests there is no host: requests that the app sends through the host's
// HTTP facility go straight to the (loopback) fake model server instead.
export const hostFetch = (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => fetch(input, init);
