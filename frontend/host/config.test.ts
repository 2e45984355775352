// The front end's settings: what the host injected, else the public defaults.
import { afterEach, describe, expect, it } from "vitest";
import { appConfig, DEFAULT_CONFIG, DEFAULT_MODEL_TIMEOUT_SECONDS, modelTimeoutSeconds, serviceApiRoot } from "./config";

const setInjected = (value: unknown) => ((globalThis as { window?: unknown }).window = { __GRIDWREN_CONFIG__: value });

describe("appConfig", () => {
  afterEach(() => delete (globalThis as { window?: unknown }).window);

  it("falls back to the public endpoints outside the host", () => {
    expect(appConfig()).toEqual(DEFAULT_CONFIG);
    expect(appConfig().geminiBaseUrl).toBe("https://generativelanguage.googleapis.com/v1beta");
    expect(serviceApiRoot()).toBe("https://gridwren.app/api");
  });

  it("takes each injected value, trimming a trailing slash, and ignores blank or wrong-typed ones", () => {
    setInjected({ openaiBaseUrl: "http://127.0.0.1:9000/openai/v1/", serviceUrl: "http://127.0.0.1:9000/service", groqBaseUrl: "  ", geminiBaseUrl: 5, version: "0.1.3" });
    expect(appConfig()).toMatchObject({
      openaiBaseUrl: "http://127.0.0.1:9000/openai/v1",
      serviceUrl: "http://127.0.0.1:9000/service",
      groqBaseUrl: DEFAULT_CONFIG.groqBaseUrl,
      geminiBaseUrl: DEFAULT_CONFIG.geminiBaseUrl,
      version: "0.1.3",
    });
    expect(serviceApiRoot()).toBe("http://127.0.0.1:9000/service/api");
  });
});

describe("modelTimeoutSeconds", () => {
  afterEach(() => delete (globalThis as { window?: unknown }).window);

  it.each([
    ["outside the host", undefined, DEFAULT_MODEL_TIMEOUT_SECONDS],
    ["a positive number", 45, 45],
    ["a fraction", 0.5, 0.5],
    ["zero", 0, DEFAULT_MODEL_TIMEOUT_SECONDS],
    ["a negative number", -3, DEFAULT_MODEL_TIMEOUT_SECONDS],
    ["a text", "30", DEFAULT_MODEL_TIMEOUT_SECONDS],
    ["not a number", Number.NaN, DEFAULT_MODEL_TIMEOUT_SECONDS],
  ])("%s gives the limit it should", (_case, injected, expected) => {
    if (injected !== undefined) setInjected({ modelTimeoutSeconds: injected });
    expect(modelTimeoutSeconds()).toBe(expected);
  });

  it("is 120 seconds unless the host says otherwise", () => {
    expect(DEFAULT_MODEL_TIMEOUT_SECONDS).toBe(120);
  });
});
