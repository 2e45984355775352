export { invoke, HostError, isInsideHost } from "./bridge";
