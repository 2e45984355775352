import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { SQL_SYSTEM_PROMPT } from "../prompts/sqlPrompt";
import { POSTGRES_SQL_SYSTEM_PROMPT } from "../prompts/postgresSqlPrompt";
import { fakeModel, startFake, type FakeServer } from "../testing/fakeModels";
import { generateSql, NO_SQL_PROVIDER_MESSAGE, sqlUserPrompt, type TableSchema } from "./generateSql";
import { SQL_FUNCTION_COUNT } from "./sqlFunctions";


const schema = (sampleRows?: TableSchema["sampleRows"]): TableSchema => ({ tableId: "table-1", name: "Products", columns: ["Product", "Price"], sampleRows });

describe("the SQL prompt", () => {
  it("carries no sample block, and three empty lines after the columns, without sample rows", () => {
    expect(sqlUserPrompt(schema(), "cheapest first")).toBe(
      "Given the following table schema:\n\n\nTable Name: Products\nColumns: Product, Price\n\n\n\nUser Request: cheapest first\n\nGenerate a SQL query that fulfills the user's request.",
    );
    expect(sqlUserPrompt(schema([]), "x")).toBe(sqlUserPrompt(schema(), "x"));
  });

  it("announces the rows it sends, an absent cell as empty text", () => {
    expect(sqlUserPrompt(schema([["Widget", 5], ["Gadget", null], [undefined, 7]]), "sum")).toBe(
      [
        "Given the following table schema:",
        "",
        "",
        "Table Name: Products",
        "Columns: Product, Price",
        "",
        "Sample Data (first 3 rows):",
        "Row 1: Widget, 5",
        "Row 2: Gadget, ",
        "Row 3: , 7",
        "",
        "",
        "User Request: sum",
        "",
        "Generate a SQL query that fulfills the user's request.",
      ].join("\n"),
    );
  });

  it("sends at most five rows", () => {
    const rows = Array.from({ length: 100 }, (_, i) => [`p${i}`, i]);
    const prompt = sqlUserPrompt(schema(rows), "x");
    expect(prompt).toContain("Sample Data (first 5 rows):");
    expect(prompt).toContain("Row 5: p4, 4");
    expect(prompt).not.toContain("Row 6:");
  });

  it("names the host's dialect and lists all 116 names by group", () => {
    expect(SQL_FUNCTION_COUNT).toBe(116);
    expect(SQL_SYSTEM_PROMPT.startsWith("You are a specialized SQL query generation assistant for DuckDB SQL.")).toBe(true);
    expect(SQL_SYSTEM_PROMPT).toContain("The following functions are available in DuckDB SQL (116 total):");
    expect(SQL_SYSTEM_PROMPT).toContain("**Temporal**: DATE_PART, EXTRACT, STRFTIME\n\n**Trigonometry**: ACOS,");
    expect(SQL_SYSTEM_PROMPT).toContain("**Table Operations**: EXCEPT, INTERSECT, UNION, UNION ALL, UNION BY NAME\n\n⚠️ **Important**");
    expect(SQL_SYSTEM_PROMPT).not.toMatch(/\{engine\}|\{count\}|\{names\}/);
  });
});

describe("generateSql", () => {
  let server: FakeServer;
  const model = () => fakeModel(server);
  const answer = (query: string) => server.setScenario({ rules: [{ match: { kind: "object" }, reply: { object: { query } } }] });

  beforeAll(async () => {
    server = await startFake();
  });
  afterAll(async () => {
    await server.close();
  });
  beforeEach(() => {
    server.clearRequests();
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
  });

  it("returns the model's query trimmed, sent with the SQL prompts", async () => {
    answer("  SELECT * FROM data ORDER BY Price;\n");
    expect(await generateSql(schema([["Widget", 5]]), "cheapest first", { resolveModel: model })).toEqual({ query: "SELECT * FROM data ORDER BY Price;" });
    const [request] = server.requests();
    expect(request.normalized!.system).toBe(SQL_SYSTEM_PROMPT);
    expect(request.normalized!.messages[0].text).toBe(sqlUserPrompt(schema([["Widget", 5]]), "cheapest first"));
    expect(request.body.generationConfig.temperature).toBe(0.3);
  });

  it("tells the model the dialect is PostgreSQL for a table in a database server", async () => {
    answer("SELECT 1");
    await generateSql(schema(), "one", { resolveModel: model, dialect: "postgresql" });
    const [request] = server.requests();
    expect(request.normalized!.system).toBe(POSTGRES_SQL_SYSTEM_PROMPT);
    expect(request.normalized!.system).toContain("You are a specialized SQL query generation assistant for PostgreSQL SQL.");
    expect(request.normalized!.system).toContain('Always use the table name "data"');
  });

  it("keeps a code fence the model wrapped the query in", async () => {
    answer("```sql\nSELECT 1\n```");
    expect(await generateSql(schema(), "one", { resolveModel: model })).toEqual({ query: "```sql\nSELECT 1\n```" });
  });

  it.each([
    ["a blank answer", "   ", "one", model, "Generated SQL query is empty"],
    ["a blank request", "SELECT 1", "  ", model, NO_SQL_PROVIDER_MESSAGE],
    ["no provider", "SELECT 1", "one", () => null, NO_SQL_PROVIDER_MESSAGE],
  ])("answers an error for %s", async (_case, query, request, resolver, message) => {
    answer(query as string);
    expect(await generateSql(schema(), request as string, { resolveModel: resolver as () => null })).toEqual({ error: { message } });
  });

  it("answers the provider's failure as the error", async () => {
    server.setScenario({ rules: [{ match: { kind: "object" }, reply: { status: 400, error: "API key not valid" } }] });
    expect(await generateSql(schema(), "one", { resolveModel: model })).toEqual({ error: { message: "API key not valid" } });
  });
});
