import { Link } from "react-router";
import { UnfinishedScreen } from "../../components/layout/UnfinishedScreen";

/** "/login": signing in with the maker's service; shown without the sidebar. */
export function LoginScreen() {
  return (
    <main className="flex h-full flex-col bg-background text-foreground">
      <UnfinishedScreen what="Signing in" />
      <p className="pb-8 text-center text-[13px]">
        <Link to="/tables" className="text-accent hover:underline">
          Back to Tables
        </Link>
      </p>
    </main>
  );
}
